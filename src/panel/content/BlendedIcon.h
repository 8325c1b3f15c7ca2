#pragma once

#include "icons/VaskIcon.h"
#include "icons/VaskIconWeight.h"
#include "panel/content/AnimatedNumber.h"
#include "widgets/theme/Color.h"

#include <QWidget>

#include <functional>

namespace vontel::panel {

// A size × size icon made of two images in the same place that cross-fade by a blend value (0
// shows the first, 1 the second), turned about its centre by an angle: the pin, the width toggle
// and the copy feedback of the panel. Main thread.
class BlendedIcon : public QWidget {
    Q_OBJECT
public:
    // Draws one image into the box.
    using Image = std::function<void(QPainter& painter, const QRectF& box)>;

    BlendedIcon(qreal size, Image first, Image second = {}, QWidget* parent = nullptr);

    // A set icon in a token colour.
    static Image vask(icons::VaskIcon icon, icons::VaskIconWeight weight, qreal strokeWidth, widgets::Color color);
    // An image of the application's catalogue ("check-circle-fill" …) in a token colour.
    static Image named(const QString& name, qreal size, widgets::Color color);

    void setImages(Image first, Image second = {});
    void setMotionClock(widgets::MotionClock* clock);

    AnimatedNumber& blend() { return m_blend; }
    const AnimatedNumber& blend() const { return m_blend; }
    // Degrees, clockwise.
    AnimatedNumber& turn() { return m_turn; }
    const AnimatedNumber& turn() const { return m_turn; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    Image m_first;
    Image m_second;
    AnimatedNumber m_blend;
    AnimatedNumber m_turn;
};

} // namespace vontel::panel

#pragma once

#include "widgets/theme/Color.h"

#include <QWidget>

#include <functional>

namespace vontel::panel {

// A rectangle filled with a theme colour at an opacity, behind its children: the panel's dividers
// and the tinted editor and follow-up rows. Main thread.
class TokenFill : public QWidget {
    Q_OBJECT
public:
    using ColorSource = std::function<QColor()>;

    TokenFill(ColorSource color, qreal opacity, QWidget* parent = nullptr);

    // A one-point horizontal rule in the separator colour at the panel's divider opacity.
    static TokenFill* divider(QWidget* parent = nullptr);

    QColor fill() const;
    // Paints only a bar of this width at the leading edge, with rounded corners.
    void setBar(qreal width, qreal cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorSource m_color;
    qreal m_opacity;
    qreal m_barWidth = 0;
    qreal m_cornerRadius = 0;
};

} // namespace vontel::panel

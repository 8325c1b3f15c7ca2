#pragma once

#include "widgets/theme/PanelButton.h"

#include <chrono>

class QVariantAnimation;

namespace vontel::widgets {

// The ghost button style of the panel's small buttons, as a button: any label widget inset by
// 5 points on a rounded rectangle (radius 6) that is clear at rest, filled with the hover token
// under the pointer and the active token while pressed (pressing wins). The whole button shrinks
// to 0.97 while pressed, easing in and out over 0.1 s; hover changes are not animated. Only the
// rounded rectangle takes clicks. Tab reaches it, and Space, Return or Enter press it. Main thread.
class GhostButton : public PanelButton {
    Q_OBJECT

public:
    static constexpr int kInset = 5;
    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kPressedScale = 0.97;
    static constexpr std::chrono::milliseconds kPressAnimation{100};

    explicit GhostButton(QWidget* label = nullptr, QWidget* parent = nullptr);

    // Takes ownership; the label never takes the pointer's events from the button.
    void setLabel(QWidget* label);
    QWidget* label() const { return m_label; }

    // The scale drawn now, between kPressedScale and 1.
    qreal scale() const { return m_scale; }
    // The fill drawn now, resolved for the current appearance; transparent at rest.
    QColor currentFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A place of `frame` points for layouts, over which the button stands centred at its own size:
    // an icon button is laid out in its frame while its fill reaches beyond it. The place and the
    // button share their parent, visibility and lifetime.
    QWidget* inFrame(QSize frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animatePress(bool pressed);
    void applyScale(qreal scale);
    QPainterPath shape() const;

    QWidget* m_label = nullptr;
    qreal m_scale = 1;
    QVariantAnimation* m_pressAnimation = nullptr;
};

} // namespace vontel::widgets

#pragma once

#include "panel/content/AnimatedNumber.h"
#include "widgets/theme/PanelButton.h"

namespace vontel::panel {

// The toolbar's submit button in the bordered prominent style: a capsule in the accent tint with
// the tool's action title and the return icon in white. A new title replaces the old one with a
// 0.18 s ease-out, rising in from below as the old one leaves upward (only fading when motion is
// reduced). Disabled it is drawn faded and takes no clicks. Tab reaches it; Space, Return and Enter
// press it. Main thread.
class SubmitButton : public widgets::PanelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr int kHorizontalPadding = 10;
    static constexpr int kSpacing = 4;
    static constexpr qreal kIconSize = 12;
    static constexpr qreal kIconStrokeWidth = 1.4;
    static constexpr double kTitleTransition = 0.18;

    explicit SubmitButton(QWidget* parent = nullptr);

    // Animated unless `animate` is false (a fresh panel shows its title at once).
    void setTitle(const QString& title, bool animate);
    QString title() const { return text(); }
    void setMotionClock(widgets::MotionClock* clock) { m_transition.setClock(clock); }
    bool isTransitioning() const { return m_transition.isMoving(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_previousTitle;
    AnimatedNumber m_transition;
};

} // namespace vontel::panel

/*
 * Paints a capsule with a title and an icon, and cross-fades from one title to the next.
 * setTitle() keeps the outgoing title and runs m_transition from 0 to 1; paintEvent() takes the
 * opacity and the offset of both titles from that one number. At 1 only the current title is
 * drawn, which is also the state a change without animation jumps to.
 */
#include "panel/content/SubmitButton.h"

#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "platform/Appearance.h"
#include "widgets/theme/Color.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vontel::panel {

namespace {
constexpr qreal kTitleTravel = 6;
constexpr qreal kDisabledOpacity = 0.45;
constexpr int kFontSize = 12;
} // namespace

SubmitButton::SubmitButton(QWidget* parent) : PanelButton(parent), m_transition(this, 1) {
    setFont(markdown::Typography::systemFont(kFontSize, QFont::Medium));
    kit::FocusRingOverlay::setOutline(this, {.radius = kit::FocusRingOverlay::kCapsule});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void SubmitButton::setTitle(const QString& title, bool animate) {
    if (title == text())
        return;
    // Has to be read before setText() overwrites it.
    m_previousTitle = text();
    setText(title);
    setAccessibleName(title);
    if (animate && !m_previousTitle.isEmpty()) {
        // At rest the number stands at 1, so it must go back to 0 for the ease to have a way to
        // run.
        m_transition.jumpTo(0);
        m_transition.easeTo(1, widgets::MotionClock::Seconds(kTitleTransition));
    } else {
        m_transition.jumpTo(1);
    }
    // The size hint follows the title and the size policy is fixed, so the layout must ask for the
    // hint again.
    updateGeometry();
}

QSize SubmitButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // A title 50.3 wide gives 20 + 50.3 + 4 + 12 = 86.3, rounded up to 87 so that the text is not
    // squeezed.
    const qreal width = 2 * kHorizontalPadding + metrics.horizontalAdvance(text()) + kSpacing + kIconSize;
    return {int(std::ceil(width)), kHeight};
}

void SubmitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);

    QColor fill = widgets::Color::blueA9().resolved();
    if (isDown())
        fill = fill.darker(115);
    else if (isHovered() && isEnabled())
        fill = fill.lighter(108);
    const QRectF capsule(rect());
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, fill);
    // Keeps a moving title, or an old one longer than the new, from being drawn outside the
    // capsule.
    painter.setClipPath(path);

    const QFontMetricsF metrics(font());
    const QColor ink = Qt::white;
    painter.setFont(font());
    const qreal iconLeft = capsule.right() - kHorizontalPadding - kIconSize;
    const qreal textLeft = capsule.left() + kHorizontalPadding;
    // Centres the span from ascent to descent, not the baseline: with ascent 11 and descent 3 in a
    // height of 24, the baseline is 12 + 4 = 16 and the text spans 5 to 19.
    const qreal baseline = capsule.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const double progress = std::clamp(m_transition.value(), 0.0, 1.0);
    const bool travels = !platform::AppearanceValue::reduceMotion();
    // The fades multiply this value, so a disabled button stays faint during a transition. At
    // progress 0.25 the old title has 0.75 of it and sits 1.5 higher, while the new one has 0.25
    // and sits 4.5 lower.
    const qreal opacity = painter.opacity();
    if (progress < 1 && !m_previousTitle.isEmpty()) {
        painter.setOpacity(opacity * (1 - progress));
        painter.setPen(ink);
        painter.drawText(QPointF(textLeft, baseline - (travels ? kTitleTravel * progress : 0)), m_previousTitle);
    }
    painter.setOpacity(opacity * progress);
    painter.setPen(ink);
    painter.drawText(QPointF(textLeft, baseline + (travels ? kTitleTravel * (1 - progress) : 0)), text());
    painter.setOpacity(opacity);

    painter.translate(iconLeft, capsule.center().y() - kIconSize / 2);
    icons::VaskIconPainter::paintViewLayers(painter, icons::resolvedLayers(icons::VaskIcon::enter, icons::VaskIconWeight::outline),
                                            kIconSize / icons::kGridSize, kIconStrokeWidth, ink);
}

} // namespace vontel::panel

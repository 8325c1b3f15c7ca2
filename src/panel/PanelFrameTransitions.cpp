/*
 * Moves the panel's frame through three phases: resting, animating, and a short pause after a
 * width change. At rest a reported height is applied at once; in the other two phases it is
 * parked, and the newest one wins. A finished width animation leads into the pause, the pause into
 * a height animation, and that one looks for a parked height again. The updating flag stays up
 * along this chain and falls when no height is left to settle.
 */
#include "PanelFrameTransitions.h"

#include "platform/Appearance.h"

#include <algorithm>
#include <cmath>

namespace vontel::panel {

namespace {

double lerp(double from, double to, double amount) { return from + amount * (to - from); }

} // namespace

double heightAnimationDuration(double heightChange) {
    // A change of 120 is half of the full 240, giving 0.12 + 0.08 * 0.5 = 0.16 s; from 240 on the
    // factor stays at 1 and the result at 0.20 s.
    return kShortestHeightDuration.count() +
           kHeightDurationSpread.count() * std::min(heightChange / kHeightDurationChange, 1.0);
}

PanelFrameTransitions::PanelFrameTransitions(PanelFrameHost& host, PanelClock& clock) : m_host(host), m_clock(clock) {}

// Both clock callbacks capture this object, so they must be dropped before it goes.
PanelFrameTransitions::~PanelFrameTransitions() { cancel(); }

void PanelFrameTransitions::resizePanel(double contentHeight) {
    const std::optional<BottomLeftRect> frame = m_host.panelFrame();
    if (!frame)
        return;
    if (!m_animation && !m_isAwaitingHeightSettle) {
        const BottomLeftRect target = m_host.targetFrame(contentHeight);
        if (std::abs(frame->height - target.height) > kFrameTolerance)
            setFrameAtOnce(target);
        return;
    }
    m_pendingPanelHeight = contentHeight;
    // During the pause each report restarts the wait. During an animation there is no wait to
    // restart; finish leads to the parked height.
    if (m_isAwaitingHeightSettle)
        scheduleHeightSettle();
}

void PanelFrameTransitions::applyLayoutWidth(const BottomLeftRect& target) {
    const std::optional<BottomLeftRect> frame = m_host.panelFrame();
    // Only the width decides: a target that differs just in position or height is ignored.
    if (!frame || std::abs(frame->width - target.width) <= kFrameTolerance)
        return;
    if (platform::AppearanceValue::reduceMotion()) {
        // An animation left running would overwrite the jump at its next tick.
        cancel();
        setFrameAtOnce(target);
        m_host.saveTopLeft();
        return;
    }
    // A pause left counting would end in the middle of the width animation and either replace it
    // with a height animation or lower the updating flag too early.
    m_clock.cancelCall();
    m_isAwaitingHeightSettle = false;
    m_pendingPanelHeight.reset();
    startAnimation(PanelFrameAnimationKind::width, *frame, target, kLayoutWidthDuration.count(), kLayoutWidthCurve);
}

void PanelFrameTransitions::cancel() {
    m_clock.cancelCall();
    m_animation.reset();
    m_isAwaitingHeightSettle = false;
    m_pendingPanelHeight.reset();
    m_clock.stopFrames();
}

void PanelFrameTransitions::beginHeightSettle(double contentHeight) {
    const std::optional<BottomLeftRect> frame = m_host.panelFrame();
    if (!frame)
        return;
    // Computed now and not when the height was reported, because the width animation may have
    // moved the frame since.
    const BottomLeftRect target = m_host.targetFrame(contentHeight);
    const double change = std::abs(frame->height - target.height);
    if (change <= kFrameTolerance) {
        // No animation follows that could lower the flag at its end, so it is lowered here.
        m_isUpdatingPanelFrame = false;
        return;
    }
    if (platform::AppearanceValue::reduceMotion()) {
        setFrameAtOnce(target);
        return;
    }
    startAnimation(PanelFrameAnimationKind::height, *frame, target, heightAnimationDuration(change),
                   kHeightSettleCurve);
}

void PanelFrameTransitions::scheduleHeightSettle() {
    m_clock.callAfter(kHeightSettlePause, [this] { settlePauseEnded(); });
}

void PanelFrameTransitions::settlePauseEnded() {
    m_isAwaitingHeightSettle = false;
    settlePendingHeight();
}

void PanelFrameTransitions::settlePendingHeight() {
    if (m_pendingPanelHeight) {
        const double height = *m_pendingPanelHeight;
        // Emptied before settling, so that a height reported during the coming animation is kept
        // as a new one.
        m_pendingPanelHeight.reset();
        beginHeightSettle(height);
    } else {
        m_isUpdatingPanelFrame = false;
    }
}

void PanelFrameTransitions::startAnimation(PanelFrameAnimationKind kind, const BottomLeftRect& from,
                                           const BottomLeftRect& to, double duration, const TimingCurve& curve) {
    m_animation = PanelFrameAnimation{m_nextAnimationId++, kind, from, to, m_clock.now(), duration, curve};
    m_isUpdatingPanelFrame = true;
    // When one animation replaces another the ticks simply go on, since tick reads the current
    // animation each time.
    if (!m_clock.framesRunning())
        m_clock.startFrames([this] { tick(); });
}

void PanelFrameTransitions::tick() {
    const std::optional<BottomLeftRect> frame = m_host.panelFrame();
    if (!frame || !m_animation) {
        m_clock.stopFrames();
        return;
    }
    // The copy keeps the references below valid even if setting the frame leads to m_animation
    // being replaced or cancelled; its id then lets finish ignore the outdated end.
    const PanelFrameAnimation animation = *m_animation;
    // For 0.25 s, a tick after 0.1 s gives 0.4; a late one after 0.3 s would give 1.2 and is held
    // at 1.
    const double progress = std::clamp((m_clock.now() - animation.startedAt) / animation.duration, 0.0, 1.0);
    const double eased = animation.curve.valueAt(progress);
    const BottomLeftRect& from = animation.startFrame;
    const BottomLeftRect& to = animation.targetFrame;
    m_host.setPanelFrame({lerp(from.x, to.x, eased), lerp(from.y, to.y, eased), lerp(from.width, to.width, eased),
                          lerp(from.height, to.height, eased)});
    if (progress >= 1) {
        // Sets the exact target, whatever rounding the curve and the interpolation leave.
        m_host.setPanelFrame(to);
        finish(animation.id);
    }
}

void PanelFrameTransitions::finish(quint64 id) {
    if (!m_animation || m_animation->id != id || !m_host.panelFrame())
        return;
    const PanelFrameAnimationKind kind = m_animation->kind;
    m_animation.reset();
    m_host.saveTopLeft();
    // Must come before settling, which may start a height animation and its ticks; stopping
    // afterwards would freeze that one.
    m_clock.stopFrames();
    if (kind == PanelFrameAnimationKind::height) {
        settlePendingHeight();
    } else {
        m_isAwaitingHeightSettle = true;
        scheduleHeightSettle();
    }
}

void PanelFrameTransitions::setFrameAtOnce(const BottomLeftRect& frame) {
    // Lowering the flag afterwards also ends the update when a pending height is settled with
    // reduced motion.
    m_isUpdatingPanelFrame = true;
    m_host.setPanelFrame(frame);
    m_isUpdatingPanelFrame = false;
}

} // namespace vontel::panel

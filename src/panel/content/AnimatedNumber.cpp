/*
 * Works a number's value out from the clock whenever it is asked for, so nothing has to be stored
 * per frame. At most one ease or spring is held at a time, and at rest the target alone answers.
 * Starting a motion asks for one frame call, which repaints the owner and asks for the next one
 * until the motion is over.
 */
#include "panel/content/AnimatedNumber.h"

#include "panel/TimingCurve.h"

#include <algorithm>

namespace vontel::panel {

namespace {
constexpr TimingCurve kEaseOut{0, 0, 0.58, 1};
}

double AnimatedNumber::easeOut(double progress) { return kEaseOut.valueAt(progress); }

AnimatedNumber::AnimatedNumber(QWidget* owner, double value)
    : m_owner(owner), m_clock(&widgets::MotionClock::system()), m_target(value) {}

AnimatedNumber::~AnimatedNumber() { cancelFrame(); }

void AnimatedNumber::setClock(widgets::MotionClock* clock) {
    // The pending call belongs to the old clock, so it is cancelled there before the pointer
    // changes.
    cancelFrame();
    m_clock = clock ? clock : &widgets::MotionClock::system();
    jumpTo(m_target);
}

double AnimatedNumber::value() const {
    const double now = m_clock->now();
    if (m_spring)
        return m_spring->valueAt(now);
    if (m_ease) {
        // A zero duration counts as finished, which also avoids dividing by zero.
        const double progress = m_ease->duration > 0 ? (now - m_ease->startedAt) / m_ease->duration : 1;
        return m_ease->from + (m_target - m_ease->from) * easeOut(std::clamp(progress, 0.0, 1.0));
    }
    return m_target;
}

bool AnimatedNumber::isMoving() const {
    const double now = m_clock->now();
    if (m_spring)
        return m_spring->isMovingAt(now);
    if (m_ease)
        return now < m_ease->startedAt + m_ease->duration;
    return false;
}

void AnimatedNumber::jumpTo(double value) {
    cancelFrame();
    m_ease.reset();
    m_spring.reset();
    m_target = value;
    if (m_owner)
        m_owner->update();
}

void AnimatedNumber::easeTo(double target, widgets::MotionClock::Seconds duration) {
    // Read before the old motion is dropped, so an interrupted move goes on from the value on
    // screen.
    const double from = value();
    m_spring.reset();
    m_target = target;
    m_ease = Ease{from, m_clock->now(), duration.count()};
    scheduleFrame();
    if (m_owner)
        m_owner->update();
}

void AnimatedNumber::springTo(double target, const widgets::Spring& spring) {
    const double now = m_clock->now();
    // A spring already held is retargeted and keeps its own parameters; the spring argument counts
    // only for a new one.
    if (!m_spring) {
        m_spring.emplace(spring, value());
        m_ease.reset();
    }
    m_spring->animateTo(target, now);
    m_target = target;
    scheduleFrame();
    if (m_owner)
        m_owner->update();
}

void AnimatedNumber::scheduleFrame() {
    if (m_frame || !m_owner)
        return;
    m_frame = m_clock->callAfter(widgets::MotionClock::kFrameInterval, m_owner, [this] {
        // Cleared first, because scheduleFrame() does nothing while a call is pending.
        m_frame.reset();
        if (m_owner)
            m_owner->update();
        if (isMoving()) {
            scheduleFrame();
        } else {
            m_ease.reset();
            m_spring.reset();
        }
    });
}

void AnimatedNumber::cancelFrame() {
    if (m_frame)
        m_clock->cancel(*std::exchange(m_frame, std::nullopt));
}

} // namespace vontel::panel

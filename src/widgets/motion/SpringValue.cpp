/*
 * Stores a motion as its starting displacement, velocity and time and works out the rest on each
 * read, so reading changes nothing. valueAt() and velocityAt() first ask isMovingAt(), and give
 * the target and zero once it says the motion is over. SpringRect passes its calls on to four
 * independent values.
 */
#include "widgets/motion/SpringValue.h"

#include <cmath>

namespace vontel::widgets {

void SpringValue::jumpTo(double value) {
    m_target = value;
    // Zero displacement and velocity make isMovingAt() return false at once, so the old start time
    // can stay.
    m_startDisplacement = 0;
    m_startVelocity = 0;
}

void SpringValue::animateTo(double target, double now) {
    // Value and velocity are read before m_target changes, since valueAt() measures from it. A
    // value passing 40 and sent to 100 starts at displacement -60, so it still reads 40.
    const double value = valueAt(now);
    const double velocity = velocityAt(now);
    m_target = target;
    m_startDisplacement = value - target;
    m_startVelocity = velocity;
    m_startTime = now;
}

bool SpringValue::isMovingAt(double now) const {
    if (m_startDisplacement == 0 && m_startVelocity == 0)
        return false;
    const double t = std::max(0.0, now - m_startTime);
    // Both must be small: a value crossing its target has no displacement but still has speed.
    return std::abs(m_spring.displacement(t, m_startDisplacement, m_startVelocity)) > kRest ||
           std::abs(m_spring.velocity(t, m_startDisplacement, m_startVelocity)) > kRest;
}

double SpringValue::valueAt(double now) const {
    if (!isMovingAt(now))
        return m_target;
    const double t = std::max(0.0, now - m_startTime);
    return m_target + m_spring.displacement(t, m_startDisplacement, m_startVelocity);
}

double SpringValue::velocityAt(double now) const {
    if (!isMovingAt(now))
        return 0;
    const double t = std::max(0.0, now - m_startTime);
    return m_spring.velocity(t, m_startDisplacement, m_startVelocity);
}

SpringRect::SpringRect(Spring spring) : m_x(spring), m_y(spring), m_width(spring), m_height(spring) {}

QRectF SpringRect::target() const { return {m_x.target(), m_y.target(), m_width.target(), m_height.target()}; }

void SpringRect::jumpTo(const QRectF& rect) {
    m_x.jumpTo(rect.x());
    m_y.jumpTo(rect.y());
    m_width.jumpTo(rect.width());
    m_height.jumpTo(rect.height());
}

void SpringRect::animateTo(const QRectF& rect, double now) {
    m_x.animateTo(rect.x(), now);
    m_y.animateTo(rect.y(), now);
    m_width.animateTo(rect.width(), now);
    m_height.animateTo(rect.height(), now);
}

QRectF SpringRect::valueAt(double now) const {
    return {m_x.valueAt(now), m_y.valueAt(now), m_width.valueAt(now), m_height.valueAt(now)};
}

bool SpringRect::isMovingAt(double now) const {
    return m_x.isMovingAt(now) || m_y.isMovingAt(now) || m_width.isMovingAt(now) || m_height.isMovingAt(now);
}

} // namespace vontel::widgets

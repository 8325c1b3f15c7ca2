#pragma once

#include "widgets/motion/Spring.h"

#include <QRectF>

namespace vontel::widgets {

// One number moved by a spring on a clock the caller reads. Retargeting while in motion starts
// from where the value is with the speed it has, so a jump in mid-flight bends instead of
// restarting. Once within kRest of the target and nearly still, the value is the target exactly.
class SpringValue {
public:
    static constexpr double kRest = 1e-3;

    explicit SpringValue(Spring spring, double value = 0) : m_spring(spring), m_target(value) {}

    double target() const { return m_target; }
    // No motion: the value is `value` from now on.
    void jumpTo(double value);
    void animateTo(double target, double now);
    double valueAt(double now) const;
    double velocityAt(double now) const;
    bool isMovingAt(double now) const;

private:
    Spring m_spring;
    double m_target;
    double m_startDisplacement = 0;
    double m_startVelocity = 0;
    double m_startTime = 0;
};

// A rectangle whose origin and size each follow their own spring of the same kind.
class SpringRect {
public:
    explicit SpringRect(Spring spring);

    QRectF target() const;
    void jumpTo(const QRectF& rect);
    void animateTo(const QRectF& rect, double now);
    QRectF valueAt(double now) const;
    bool isMovingAt(double now) const;

private:
    SpringValue m_x;
    SpringValue m_y;
    SpringValue m_width;
    SpringValue m_height;
};

} // namespace vontel::widgets

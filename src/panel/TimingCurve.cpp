/*
 * Eases a progress value by finding the parameter t at which the curve's x equals it, then
 * returning y at that t.
 */
#include "TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace vontel::panel {

namespace {

// The Bézier polynomial for one coordinate with end points 0 and 1.
double bezier(double t, double c1, double c2) {
    const double u = 1 - t;
    // With t = 0.5 and the height curve's x points 0.25 and 0.5 this gives 0.40625; its y points,
    // both 1, give 0.875.
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}

double bezierSlope(double t, double c1, double c2) {
    const double u = 1 - t;
    return 3 * u * u * c1 + 6 * u * t * (c2 - c1) + 3 * t * t * (1 - c2);
}

constexpr double kPrecision = 1e-7;
constexpr int kNewtonSteps = 8;
constexpr int kBisectionSteps = 60;

} // namespace

double TimingCurve::valueAt(double progress) const {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (x <= 0 || x >= 1)
        return x;
    // x(t) rises monotonically for control points inside 0 … 1: Newton first, bisection when the
    // slope flattens out.
    double t = x;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const double error = bezier(t, m_x1, m_x2) - x;
        if (std::abs(error) < kPrecision)
            return bezier(t, m_y1, m_y2);
        const double slope = bezierSlope(t, m_x1, m_x2);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
        // A step outside 0 … 1 has left the curve, so bisection starts over on the whole range.
        if (t < 0 || t > 1)
            break;
    }
    double low = 0;
    double high = 1;
    t = x;
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double value = bezier(t, m_x1, m_x2);
        if (std::abs(value - x) < kPrecision)
            break;
        (value < x ? low : high) = t;
        // The root stays between low and high, and halving the gap closes in on it.
        t = (low + high) / 2;
    }
    return bezier(t, m_y1, m_y2);
}

} // namespace vontel::panel

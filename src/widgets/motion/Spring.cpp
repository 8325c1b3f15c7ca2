/*
 * Evaluates a damped spring in closed form, so the state at a given time is computed directly,
 * with no stepping and no stored motion. displacement() and velocity() split into the same three
 * cases by damping fraction, and velocity() is the time derivative of displacement(), so a change
 * to one formula needs its match in the other.
 */
#include "widgets/motion/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vontel::widgets {

namespace {

// Fractions this close to 1 take the critically damped form, whose expressions stay finite.
constexpr double kCriticalTolerance = 1e-6;
// A zero or negative response would make the spring infinitely stiff; it settles at once instead.
constexpr double kShortestResponse = 1e-4;

} // namespace

Spring::Spring(double response, double dampingFraction)
    : m_response(std::max(response, kShortestResponse)), m_dampingFraction(std::max(dampingFraction, 0.0)),
      m_omega(2 * std::numbers::pi / m_response) {}

double Spring::displacement(double t, double x0, double v0) const {
    const double zeta = m_dampingFraction;
    const double w = m_omega;
    if (std::abs(zeta - 1) < kCriticalTolerance)
        return std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    // Below critical, the value swings at wd inside a decaying envelope: a fraction of 0.8 gives
    // wd = 0.6 w. At 0 the envelope stays 1 and the swing never dies down.
    if (zeta < 1) {
        const double wd = w * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * w * t);
        return envelope * (x0 * std::cos(wd * t) + (v0 + zeta * w * x0) / wd * std::sin(wd * t));
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    // c1 and c2 solve c1 + c2 = x0 and r1 c1 + r2 c2 = v0. At a fraction of 1.25, root is 0.75 and
    // the rates are -0.5 w and -2 w.
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

double Spring::velocity(double t, double x0, double v0) const {
    const double zeta = m_dampingFraction;
    const double w = m_omega;
    if (std::abs(zeta - 1) < kCriticalTolerance)
        return std::exp(-w * t) * (v0 - w * (v0 + w * x0) * t);
    if (zeta < 1) {
        const double wd = w * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * w * t);
        return envelope * (v0 * std::cos(wd * t) - (w * w * x0 + zeta * w * v0) / wd * std::sin(wd * t));
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -w * (zeta - root);
    const double r2 = -w * (zeta + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}

} // namespace vontel::widgets

#pragma once

namespace vontel::widgets {

// A damped spring described the way the panel's animations are specified: the response (the
// period of the undamped oscillation, in seconds) and the damping fraction (1 is critical, less
// overshoots). Unit mass; stiffness (2π / response)² and damping 4π × fraction / response.
// A pure value: every widget that springs evaluates its motion with one of these.
class Spring {
public:
    Spring(double response, double dampingFraction);

    double response() const { return m_response; }
    double dampingFraction() const { return m_dampingFraction; }

    // Displacement from the target `t` seconds after it was x0 with velocity v0 (units per second).
    double displacement(double t, double x0, double v0) const;
    double velocity(double t, double x0, double v0) const;

private:
    double m_response;
    double m_dampingFraction;
    double m_omega;
};

} // namespace vontel::widgets

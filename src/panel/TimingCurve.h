#pragma once

namespace vontel::panel {

// A cubic Bézier easing curve from (0, 0) to (1, 1) through two control points, read as y at a
// given x, as animation timing curves are.
class TimingCurve {
public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}

    // Progress in 0 … 1; outside values are clamped.
    double valueAt(double progress) const;

private:
    double m_x1;
    double m_y1;
    double m_x2;
    double m_y2;
};

// Width changes of the wide layout.
inline constexpr TimingCurve kLayoutWidthCurve{0.645, 0.045, 0.355, 1};
// Height changes after a pending content height.
inline constexpr TimingCurve kHeightSettleCurve{0.25, 1, 0.5, 1};

} // namespace vontel::panel

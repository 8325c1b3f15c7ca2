#pragma once

namespace vontel::markdown {

// The clock that fades are timed on, in seconds. Views read the system clock; tests and the
// gallery hand in a manual one and move it themselves.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual double now() const = 0;

    // A monotonic clock shared by all views.
    static const AnimationClock& system();
};

class ManualAnimationClock final : public AnimationClock {
public:
    double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now = 0;
};

}  // namespace vontel::markdown

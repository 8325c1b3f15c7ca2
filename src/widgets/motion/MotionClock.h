#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>

namespace vontel::widgets {

// The time base of the panel widgets' motion and delays: seconds on a monotonic clock, and calls
// made once after a delay on the main thread. Widgets use the system clock unless handed another;
// tests hand in a ManualMotionClock and move time themselves. Main thread.
class MotionClock {
public:
    using CallID = std::uint64_t;
    using Seconds = std::chrono::duration<double>;

    // What a widget asks for between two frames while something moves.
    static constexpr Seconds kFrameInterval{1.0 / 60.0};

    virtual ~MotionClock() = default;

    virtual double now() const = 0;
    // Calls `call` once, `delay` from now, unless cancelled first or `context` is gone by then.
    virtual CallID callAfter(Seconds delay, QObject* context, std::function<void()> call) = 0;
    // Unknown or finished calls are ignored.
    virtual void cancel(CallID id) = 0;

    static MotionClock& system();
};

} // namespace vontel::widgets

#pragma once

#include <chrono>
#include <functional>

namespace vontel::panel {

// Time for the panel's frame transitions: a monotonic clock, a tick once per frame while something
// moves (the display link) and one delayed call (the settle pause). The program uses real timers
// (QtPanelClock); tests drive a fake by hand. Main thread.
class PanelClock {
public:
    virtual ~PanelClock() = default;

    // Seconds on a monotonic clock.
    virtual double now() const = 0;

    // Calls tick once per frame until stopFrames(); starting again replaces the callback.
    virtual void startFrames(std::function<void()> tick) = 0;
    virtual void stopFrames() = 0;
    virtual bool framesRunning() const = 0;

    // Calls call once after delay; a new call replaces a pending one, cancelCall() drops it.
    virtual void callAfter(std::chrono::milliseconds delay, std::function<void()> call) = 0;
    virtual void cancelCall() = 0;
    virtual bool callPending() const = 0;
};

} // namespace vontel::panel

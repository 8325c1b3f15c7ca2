#pragma once

#include <chrono>

struct xcb_connection_t;

namespace vontel::platform {

// Qt's accessibility bridge, and GTK's where the desktop's GTK theme loads it, connect to the
// accessibility bus on the main thread and wait for it without bound: a bus whose daemon hangs would
// keep the event loop from ever running. Whether the bus answers is asked once at start, within a
// bound, before either bridge comes up.
//
// The question goes out when the probe is made and its answer is waited for in answers(), so the
// start-up's own work in between runs while the bus's daemon replies; the bound counts from the start.
class AccessibilityBusProbe {
public:
    // Asks the bus named in the environment or, failing that, on the X display: through `display`
    // where the caller has a connection open (it is not kept), otherwise through one of its own.
    // Before the application object exists; touches no environment variable.
    AccessibilityBusProbe(xcb_connection_t* display, std::chrono::milliseconds bound);
    ~AccessibilityBusProbe();
    AccessibilityBusProbe(const AccessibilityBusProbe&) = delete;
    AccessibilityBusProbe& operator=(const AccessibilityBusProbe&) = delete;

    // Whether the bus answered the connection's first words within the bound, waiting for what is
    // left of it at most; true where no bus is named or none can be reached (the bridges then give
    // up at once, or ask the session bus later without waiting on it). Asked once.
    bool answers();

private:
    using Clock = std::chrono::steady_clock;
    enum class Greeting { notSent, sent, failed };

    Clock::time_point m_deadline;
    int m_descriptor = -1;
    Greeting m_greeting = Greeting::notSent;
};

// Where the bus did not answer, keeps both bridges off it for this run: GTK's through its switch in the
// environment, which must come before the application object and is kept from the processes the
// program starts; Qt's by a connection of the bridge's name
// that goes nowhere, which must come right after it, before anything asks for accessibility.
void keepGtkOffTheAccessibilityBus();
void keepQtOffTheAccessibilityBus();

} // namespace vontel::platform

#pragma once

#include <chrono>

namespace vontel::platform {

// Qt's accessibility bridge, and GTK's where the desktop's GTK theme loads it, connect to the
// accessibility bus on the main thread and wait for it without bound: a bus whose daemon hangs would
// keep the event loop from ever running. Whether the bus answers is asked once at start, within a
// bound, before either bridge comes up.

// Whether the accessibility bus named in the environment or on the X display answers a connection's
// first words within bound; true where no bus is named (the bridges then ask the session bus later,
// without waiting on it). Before the application object exists; touches no environment variable.
bool accessibilityBusAnswers(std::chrono::milliseconds bound);

// Where the bus did not answer, keeps both bridges off it for this run: GTK's through its switch in the
// environment, which must come before the application object and is kept from the processes the
// program starts; Qt's by a connection of the bridge's name
// that goes nowhere, which must come right after it, before anything asks for accessibility.
void keepGtkOffTheAccessibilityBus();
void keepQtOffTheAccessibilityBus();

} // namespace vontel::platform

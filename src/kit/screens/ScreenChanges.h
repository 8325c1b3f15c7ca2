#pragma once

#include <functional>

class QObject;

namespace vontel::kit {

// Calls `changed` once through the event loop after a burst of screen changes (a screen added or
// removed, another one made primary, a screen's geometry or work area changed), as long as
// `receiver` exists. Screens change in bursts, and a window should move once, on the final layout.
// Main thread.
void followScreenChanges(QObject* receiver, std::function<void()> changed);

} // namespace vontel::kit

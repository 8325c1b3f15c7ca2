#pragma once

#include "platform/AccessibleElement.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace vontel::platform {

// The desktop's accessibility interface. Every call is synchronous and bounded by a time-out; it may be
// made from any thread, and is answered on the interface's own thread, which the caller then waits for.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Runs work where the calls are best made, after the work posted before it: on a thread of the
    // interface's own, without waiting, so that they hold up no other thread, or at once on the caller's.
    // The work must not outlive this object.
    virtual void post(std::function<void()> work) = 0;
    // Whether we may read other applications: the accessibility bus answers and toolkit accessibility is on.
    virtual bool isTrusted() = 0;
    // Switches toolkit accessibility on for every application; true when the bus took the change.
    virtual bool enableToolkitAccessibility() = 0;
    // The focused element of the active window; processId, when known, names the application owning it.
    virtual std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) = 0;
};

} // namespace vontel::platform

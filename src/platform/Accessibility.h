#pragma once

#include "platform/AccessibleElement.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace vontel::platform {

// The desktop's accessibility interface, as the accessibility reader uses it (the program asks the
// reader: AccessibilityReaderProcess). Every call is synchronous and bounded by a time-out, and made
// where post() runs work, with the elements it hands out.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Runs work where the calls are made, after the work posted before it: at once on the caller's
    // thread (the thread that turns GLib's default context, for AT-SPI), or on a thread of a scripted
    // interface's own. The work must not outlive this object.
    virtual void post(std::function<void()> work) = 0;
    // Whether we may read other applications: the accessibility bus answers and toolkit accessibility is on.
    virtual bool isTrusted() = 0;
    // Switches toolkit accessibility on for every application; true when the bus took the change.
    virtual bool enableToolkitAccessibility() = 0;
    // The focused element of the active window; processId, when known, names the application owning it.
    virtual std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) = 0;
};

} // namespace vontel::platform

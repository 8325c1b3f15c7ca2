#pragma once

#include "platform/AccessibleElement.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace vontel::platform {

// What a window shows that tells whether its focus may be in a terminal: a terminal, and whether a
// terminal or text the user can edit says it holds the focus.
struct WindowText {
    bool terminal = false;
    bool terminalFocused = false;
    bool editableTextFocused = false;
    friend bool operator==(const WindowText&, const WindowText&) = default;
};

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
    // What the active window shows, as far as it can be looked through within a bound; nullopt when it
    // is not accessible, or was not looked through in time and nothing was found.
    virtual std::optional<WindowText> textOfActiveWindow(std::optional<qint64> processId) = 0;
};

} // namespace vontel::platform

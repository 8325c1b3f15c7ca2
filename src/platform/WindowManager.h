#pragma once

#include "platform/ScreenGeometry.h"

#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace vontel::platform {

// A top-level window of any application, as the window manager knows it.
struct WindowId {
    quint64 value = 0;
    friend bool operator==(const WindowId&, const WindowId&) = default;
};

// What the window manager tells about other applications' windows. Main thread.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual std::optional<WindowId> activeWindow() = 0;
    // The process that made the window, as the display server knows it (not as the window claims), by
    // this process's numbering; nullopt where it cannot tell (a client over the network, a server that
    // numbers processes otherwise).
    virtual std::optional<qint64> processId(WindowId window) = 0;
    // The process the window says made it (_NET_WM_PID), in the numbering of the machine and pid namespace
    // its client runs in; nullopt when it says none. Anyone may write it: it only confirms processId.
    virtual std::optional<qint64> claimedProcessId(WindowId window) = 0;
    // The window's instance and class names; empty when unknown.
    virtual QStringList windowClass(WindowId window) = 0;
    // The name of the machine the window's client runs on, as the client gives it; empty when it does not.
    // A client forwarded from there (ssh -X) reaches the display through a local process of another program.
    virtual QString clientMachine(WindowId window) = 0;
    // Where the window's own area is on the root window, without the window manager's frame.
    virtual std::optional<DeviceRect> geometry(WindowId window) = 0;
    // Whether the keyboard's focus, or a window inside this one, belongs to another client than the
    // window's (XEmbed: a terminal held in another application's window); true where that cannot be told.
    virtual bool holdsAnotherClient(WindowId window) = 0;
    // Asks for the window to become active and waits for it, at most limit; true when it is active.
    virtual bool activate(WindowId window, std::chrono::milliseconds limit) = 0;
};

} // namespace vontel::platform

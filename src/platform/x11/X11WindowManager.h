#pragma once

#include "platform/WindowManager.h"
#include "platform/x11/CaptureDisplay.h"
#include "platform/x11/X11ClientProcess.h"

namespace vontel::platform {

// The active window through the window manager's EWMH properties; the process behind a window as the
// X server knows it. Main thread.
class X11WindowManager : public WindowManager {
public:
    X11WindowManager();

    std::optional<WindowId> activeWindow() override;
    std::optional<qint64> processId(WindowId window) override;
    std::optional<qint64> claimedProcessId(WindowId window) override;
    QStringList windowClass(WindowId window) override;
    QString clientMachine(WindowId window) override;
    std::optional<DeviceRect> geometry(WindowId window) override;
    bool holdsAnotherClient(WindowId window) override;
    bool activate(WindowId window, std::chrono::milliseconds limit) override;

private:
    bool exists(WindowId window);

    CaptureDisplay m_display;
    X11ClientProcess m_processes{m_display.connection()};
};

} // namespace vontel::platform

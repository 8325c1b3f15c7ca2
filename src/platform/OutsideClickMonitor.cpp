/*
 * Chooses how outside clicks are noticed; when XInput monitoring cannot be opened on X11, the
 * activation-based monitor steps in, so create() never returns null.
 */
#include "OutsideClickMonitor.h"

#include "platform/PlatformInfo.h"
#include "platform/qt/ActivationClickMonitor.h"
#include "platform/x11/XInputClickMonitor.h"

namespace vontel::platform {

std::unique_ptr<OutsideClickMonitor> OutsideClickMonitor::create() {
    if (hasX11Display()) {
        if (auto monitor = XInputClickMonitor::open())
            return monitor;
    }
    return std::make_unique<ActivationClickMonitor>();
}

} // namespace vontel::platform

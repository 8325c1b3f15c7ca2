#pragma once

#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <memory>

namespace vontel::platform {

// Everything selection capture needs of the desktop, chosen in one place: X11 and AT-SPI where an X11
// display exists; elsewhere AT-SPI still reads the selection, but no window can be asked about or typed into.
struct CapturePlatform {
    // Shared: it may live on a little, until the work posted to it is done.
    std::shared_ptr<Accessibility> accessibility;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<PrimarySelection> primarySelection;
    std::unique_ptr<KeyInjector> keys;
    std::unique_ptr<WindowManager> windows;
    std::unique_ptr<ScreenInfo> screens;

    // Valid once QGuiApplication exists.
    static CapturePlatform create();
};

} // namespace vontel::platform

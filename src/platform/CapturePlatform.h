#pragma once

#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"
#include "platform/reader/AccessibilityReaderProcess.h"

#include <memory>

namespace vontel::platform {

// Everything selection capture needs of the desktop, chosen in one place: X11 and the accessibility
// reader where an X11 display exists; elsewhere the reader still reads the selection, but no window can
// be asked about or typed into.
struct CapturePlatform {
    std::unique_ptr<AccessibilityReaderProcess> accessibility;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<PrimarySelection> primarySelection;
    std::unique_ptr<KeyInjector> keys;
    std::unique_ptr<WindowManager> windows;
    std::unique_ptr<ScreenInfo> screens;

    // Valid once QGuiApplication exists. readerProgram: the accessibility reader to start.
    static CapturePlatform create(const QString& readerProgram = AccessibilityReaderProcess::installedProgram());
};

} // namespace vontel::platform

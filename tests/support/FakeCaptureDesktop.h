#pragma once

#include "capture/AccessibilityReaderClient.h"

#include "LogCapture.h"
#include "ProcFolder.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeKeyInjector.h"
#include "platform/fake/FakePrimarySelection.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeWindowManager.h"

namespace vontel::test {

// The desktop a capture meets, every part scripted by the test, and the reader client over it.
struct FakeCaptureDesktop {
    LogCapture log;
    ProcFolder proc;
    platform::FakeAccessibility accessibility;
    platform::FakeClipboard clipboard;
    platform::FakePrimarySelection primary;
    platform::FakeKeyInjector keys;
    platform::FakeWindowManager windows;
    platform::FakeScreenInfo screens;
    AccessibilityReaderClient service{accessibility, windows, screens};
};

} // namespace vontel::test

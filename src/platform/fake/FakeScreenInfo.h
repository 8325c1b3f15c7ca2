#pragma once

#include "platform/ScreenInfo.h"

namespace vontel::platform {

// Screens and a pointer set by the test.
class FakeScreenInfo : public ScreenInfo {
public:
    std::vector<Screen> screens() const override { return screenList; }
    BottomLeftPoint mouseLocation() const override { return pointer; }

    std::vector<Screen> screenList;
    BottomLeftPoint pointer;
};

} // namespace vontel::platform

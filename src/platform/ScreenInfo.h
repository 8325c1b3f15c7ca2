#pragma once

#include "platform/ScreenGeometry.h"

#include <vector>

namespace vontel::platform {

struct Screen {
    BottomLeftRect frame;
    BottomLeftRect visibleFrame; // without panels and docks
};

// The screens and the mouse pointer, already in the bottom-left convention. Main thread.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    // The primary screen first; empty when the platform reports none.
    virtual std::vector<Screen> screens() const = 0;
    virtual BottomLeftPoint mouseLocation() const = 0;
};

} // namespace vontel::platform

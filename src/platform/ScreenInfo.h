#pragma once

#include "platform/ScreenGeometry.h"

#include <vector>

namespace vontel::platform {

struct Screen {
    BottomLeftRect frame;
    BottomLeftRect visibleFrame; // without panels and docks
    // Device pixels per point. As Qt lays screens out, a screen's top-left corner is at the same place in
    // device pixels as in points, and what lies within it is divided by its scale.
    double scale = 1;
    friend bool operator==(const Screen&, const Screen&) = default;
};

// The screens and the mouse pointer, already in the bottom-left convention. Main thread.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    // The primary screen first; empty when the platform reports none.
    virtual std::vector<Screen> screens() const = 0;
    virtual BottomLeftPoint mouseLocation() const = 0;
};

// Where a rectangle given in device pixels lies in points. Each corner is mapped by the screen that holds
// it, with that screen's scale (the nearest screen when none does); the far corner belongs to the screen
// that holds the rectangle's last pixel. screens must not be empty.
BottomLeftRect fromDevice(const DeviceRect& rect, const std::vector<Screen>& screens);

} // namespace vontel::platform

#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

namespace vontel::platform {

// Raw presses reach a root-window listener whichever client has grabbed the pointer, which plain
// button events do not.
inline void selectRawButtonPresses(Display* display, Window root, bool on) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    if (on)
        XISetMask(bits.data(), XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = int(bits.size());
    mask.mask = bits.data();
    XISelectEvents(display, root, &mask, 1);
}

} // namespace vontel::platform

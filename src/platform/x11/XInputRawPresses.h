#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

namespace vontel::platform {

// The XInput 2 extension's major opcode, or 0 where the server has no XInput 2.
inline int xinput2Opcode(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return 0;
    return opcode;
}

// Raw presses reach a root-window listener whichever client has grabbed the pointer or the keyboard,
// which plain button and key events do not. keys: the keys' presses as well.
inline void selectRawButtonPresses(Display* display, Window root, bool on, bool keys = false) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    if (on)
        XISetMask(bits.data(), XI_RawButtonPress);
    if (on && keys)
        XISetMask(bits.data(), XI_RawKeyPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = int(bits.size());
    mask.mask = bits.data();
    XISelectEvents(display, root, &mask, 1);
}

} // namespace vontel::platform

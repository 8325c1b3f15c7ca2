#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <initializer_list>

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

// Raw events of the master devices, selected on the root window: none where events is empty.
inline void selectRawEvents(Display* display, Window root, std::initializer_list<int> events) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    for (const int event : events)
        XISetMask(bits.data(), event);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = int(bits.size());
    mask.mask = bits.data();
    XISelectEvents(display, root, &mask, 1);
}

// Hands each raw event the connection has brought to `take` (its XInput 2 type and data), and lets the
// rest go; reads only what is already there.
template <typename Take>
void readRawEvents(Display* display, int opcode, Take take) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
            continue;
        take(cookie->evtype, *static_cast<const XIRawEvent*>(cookie->data));
        XFreeEventData(display, cookie);
    }
}

// Raw presses reach a root-window listener whichever client has grabbed the pointer, which plain
// button events do not.
inline void selectRawButtonPresses(Display* display, Window root, bool on) {
    if (on)
        selectRawEvents(display, root, {XI_RawButtonPress});
    else
        selectRawEvents(display, root, {});
}

// Every key press, whichever window it goes to; only the presses, never what they type.
inline void selectRawKeyPresses(Display* display, Window root) { selectRawEvents(display, root, {XI_RawKeyPress}); }

} // namespace vontel::platform

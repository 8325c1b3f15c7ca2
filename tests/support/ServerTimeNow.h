#pragma once

#include "platform/ServerTime.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace vontel::test {

// The X server's time now, as it reports a change to a window of a connection of its own: what a key
// pressed now would carry. Nullopt without a display.
inline std::optional<platform::ServerTime> serverTimeNow() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<platform::ServerTime> time;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (changed)
                time = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (changed)
                break;
        }
    }
    xcb_disconnect(c);
    return time;
}

} // namespace vontel::test

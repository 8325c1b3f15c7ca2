/*
 * Drives the pointer by queuing XTest requests through fake(), which the X server handles like
 * input from a device, and ends each click, move, press or release with sync() so that the caller
 * sees its effect.
 */
#include "XTestPointer.h"

#include <xcb/xtest.h>

#include <cstdlib>

void XTestPointer::click(int x, int y, int button) {
    fake(XCB_MOTION_NOTIFY, 0, x, y);
    fake(XCB_BUTTON_PRESS, uint8_t(button));
    fake(XCB_BUTTON_RELEASE, uint8_t(button));
    sync();
}

void XTestPointer::move(int x, int y) {
    fake(XCB_MOTION_NOTIFY, 0, x, y);
    sync();
}

void XTestPointer::press(int button) {
    fake(XCB_BUTTON_PRESS, uint8_t(button));
    sync();
}

void XTestPointer::release(int button) {
    fake(XCB_BUTTON_RELEASE, uint8_t(button));
    sync();
}

// Translates the window's own (0, 0) to the root. On failure x and y keep their former values.
bool XTestPointer::rootPosition(xcb_window_t window, int& x, int& y) const {
    auto* reply = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    if (!reply)
        return false;
    x = reply->dst_x;
    y = reply->dst_y;
    std::free(reply);
    return true;
}

// Only motion carries a root window and coordinates; its detail of 0 marks them as absolute.
void XTestPointer::fake(uint8_t type, uint8_t detail, int x, int y) {
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                        int16_t(x), int16_t(y), 0);
}

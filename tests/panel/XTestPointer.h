#pragma once

#include "platform/x11/CaptureDisplay.h"

#include <xcb/xcb.h>

// A second X client that moves the pointer and clicks through XTest, as a user would.
class XTestPointer {
public:

    bool isValid() const { return m_display.isValid(); }

    // Root-window coordinates; returns once the X server has processed the click.
    void click(int x, int y, int button = 1);
    // Each returns once the X server has processed it. Buttons 4 and 5 turn the wheel.
    void move(int x, int y);
    void press(int button);
    void release(int button);
    // The root position of a window's top-left corner, as the server has it.
    bool rootPosition(xcb_window_t window, int& x, int& y) const;

private:
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0);
    void sync() const { m_display.sync(); }

    // Mutable: syncing with the server does not change what the helper reports.
    mutable vontel::platform::CaptureDisplay m_display;
    xcb_connection_t* m_connection = m_display.connection();
    xcb_window_t m_root = m_display.root();
};

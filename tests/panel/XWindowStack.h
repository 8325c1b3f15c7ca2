#pragma once

#include "platform/x11/CaptureDisplay.h"

#include <xcb/xcb.h>

#include <QRect>

#include <optional>
#include <string>
#include <vector>

// Reads how the X server stacks and relates top-level windows, as another client sees them: with
// a reparenting window manager a client window sits inside a frame, so stacking is compared
// between the root's children that hold the windows.
class XWindowStack {
public:

    bool isValid() const { return m_display.isValid(); }

    // True when the root child holding `upper` is stacked above the one holding `lower`.
    bool isAbove(xcb_window_t upper, xcb_window_t lower) const;
    std::optional<xcb_window_t> transientFor(xcb_window_t window) const;
    // The window manager's frame: true when the root child holding the window is not the window.
    bool isFramed(xcb_window_t window) const;
    bool isOverrideRedirect(xcb_window_t window) const;
    xcb_window_t inputFocus() const;
    // Where the window lies on the root window, as the server has it.
    std::optional<QRect> rootGeometry(xcb_window_t window) const;
    // Whether the window's bounding shape (or, with `input`, the shape where it takes the pointer)
    // covers the point (window coordinates); unshaped windows cover their whole rectangle.
    bool shapeContains(xcb_window_t window, int x, int y, bool input = false) const;

    // The root child holding each window and its place from the bottom, for failure messages.
    std::string describe(xcb_window_t window) const;

private:
    std::vector<xcb_window_t> rootChildren() const;
    std::optional<xcb_window_t> rootChildHolding(xcb_window_t window) const;

    // Mutable: syncing with the server does not change what the helper reports.
    mutable vontel::platform::CaptureDisplay m_display;
    xcb_connection_t* m_connection = m_display.connection();
    xcb_window_t m_root = m_display.root();
};

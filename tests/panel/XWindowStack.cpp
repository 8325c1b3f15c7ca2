/*
 * Asks the X server about windows, one blocking request and reply at a time, and frees each reply
 * after reading it. Stacking questions rest on two steps: rootChildHolding() climbs from a window
 * to the root's child around it, and rootChildren() gives the order of those children. A failed
 * request shows up as an empty, false or XCB_NONE result, so callers cannot tell it from a real
 * negative.
 */
#include "XWindowStack.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>

std::vector<xcb_window_t> XWindowStack::rootChildren() const {
    std::vector<xcb_window_t> result;
    auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    result.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return result;
}

// A client inside a frame takes two rounds: the first finds the frame as parent, the second finds
// the root and returns the frame. A direct child of the root returns itself, and the root, having
// no parent, gives nothing. The limit of 16 levels bounds the climb.
std::optional<xcb_window_t> XWindowStack::rootChildHolding(xcb_window_t window) const {
    for (int depth = 0; depth < 16; ++depth) {
        auto* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == m_root)
            return window;
        if (parent == XCB_NONE)
            return std::nullopt;
        window = parent;
    }
    return std::nullopt;
}

bool XWindowStack::isAbove(xcb_window_t upper, xcb_window_t lower) const {
    const auto upperHolder = rootChildHolding(upper);
    const auto lowerHolder = rootChildHolding(lower);
    if (!upperHolder || !lowerHolder)
        return false;
    // The server lists the root's children bottom to top.
    const std::vector<xcb_window_t> order = rootChildren();
    const auto upperAt = std::find(order.begin(), order.end(), *upperHolder);
    const auto lowerAt = std::find(order.begin(), order.end(), *lowerHolder);
    // The order is fetched after the holders, so one of them may have gone by then; without the
    // end() checks a missing upper window would count as topmost. Two windows in one frame share a
    // position and give false.
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
}

std::optional<xcb_window_t> XWindowStack::transientFor(xcb_window_t window) const {
    auto* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    std::optional<xcb_window_t> result;
    // The length is in bytes, and 0 when the property is not set, so the value is read only when a
    // whole window id is there.
    if (reply && xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
        result = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return result;
}

std::optional<QRect> XWindowStack::rootGeometry(xcb_window_t window) const {
    auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    auto* origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    std::optional<QRect> result;
    // The geometry's own x and y are relative to the parent, which may be a frame, so only its
    // size is used and the position comes from the translation.
    if (geometry && origin)
        result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return result;
}

bool XWindowStack::isFramed(xcb_window_t window) const {
    const auto holder = rootChildHolding(window);
    return holder && *holder != window;
}

bool XWindowStack::isOverrideRedirect(xcb_window_t window) const {
    auto* reply = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window),
                                                  nullptr);
    const bool result = reply && reply->override_redirect;
    std::free(reply);
    return result;
}

// The server may also report the constants for no focus or for focus following the pointer, which
// are not windows.
xcb_window_t XWindowStack::inputFocus() const {
    auto* reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    const xcb_window_t result = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return result;
}

bool XWindowStack::shapeContains(xcb_window_t window, int x, int y, bool input) const {
    auto* reply = xcb_shape_get_rectangles_reply(
        m_connection,
        xcb_shape_get_rectangles(m_connection, window, input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!reply)
        return false;
    bool result = false;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i) {
        const xcb_rectangle_t& r = rectangles[i];
        // A shape is the union of its rectangles, so one match is enough. Right and bottom edges
        // are outside: a rectangle at 0 with width 10 covers 0 to 9.
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
            result = true;
    }
    std::free(reply);
    return result;
}

std::string XWindowStack::describe(xcb_window_t window) const {
    const auto holder = rootChildHolding(window);
    if (!holder)
        return "window " + std::to_string(window) + " not on the root";
    const std::vector<xcb_window_t> order = rootChildren();
    const auto at = std::find(order.begin(), order.end(), *holder);
    // Counted from 0 at the bottom. A holder no longer in the list shows the list's size as its
    // place, such as "5 of 5".
    return "window " + std::to_string(window) + " in " + std::to_string(*holder) + " at " +
           std::to_string(at - order.begin()) + " of " + std::to_string(order.size());
}

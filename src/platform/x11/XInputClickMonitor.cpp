#include "XInputClickMonitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include "platform/x11/XInputRawPresses.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace vontel::platform {

namespace {

constexpr int kLeftButton = 1;
constexpr int kRightButton = 3;
// Ancestors walked from one of our windows up to the root; the window manager adds one or two.
constexpr int kMaxAncestorWalk = 16;

// The child of the root that holds window, or none when the walk fails. Queries go through xcb,
// which returns errors (a window that vanished meanwhile) as values instead of calling Xlib's
// process-wide error handler.
xcb_window_t topLevelAncestor(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    for (int step = 0; step < kMaxAncestorWalk && window != XCB_WINDOW_NONE; ++step) {
        xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!reply)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = reply->parent;
        std::free(reply);
        if (parent == root)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

std::unique_ptr<XInputClickMonitor> XInputClickMonitor::open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    const int opcode = xinput2Opcode(display);
    if (opcode == 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<XInputClickMonitor>(new XInputClickMonitor(display, opcode));
}

XInputClickMonitor::XInputClickMonitor(Display* display, int opcode)
    : m_display(display), m_opcode(opcode), m_root(DefaultRootWindow(display)) {
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XInputClickMonitor::readEvents);
}

XInputClickMonitor::~XInputClickMonitor() {
    delete m_notifier;
    XCloseDisplay(m_display);
}

void XInputClickMonitor::start() {
    if (m_watching)
        return;
    m_watching = true;
    selectRawPresses(true);
}

void XInputClickMonitor::stop() {
    if (!m_watching)
        return;
    m_watching = false;
    selectRawPresses(false);
}

void XInputClickMonitor::selectRawPresses(bool on) {
    selectRawButtonPresses(m_display, m_root, on);
    XSync(m_display, False);
    // Presses read before the selection changed belong to the earlier state.
    readEvents();
}

void XInputClickMonitor::readEvents() {
    bool pressed = false;
    readRawEvents(m_display, m_opcode, [&pressed](int type, const XIRawEvent& raw) {
        if (type == XI_RawButtonPress && (raw.detail == kLeftButton || raw.detail == kRightButton))
            pressed = true;
    });
    // One report per batch: a double click read at once dismisses once.
    const bool outside = pressed && m_watching && !pointerIsOverOwnWindow();
    // The queries above may have queued events without the socket becoming readable again.
    if (XEventsQueued(m_display, QueuedAfterReading) > 0)
        QMetaObject::invokeMethod(this, &XInputClickMonitor::readEvents, Qt::QueuedConnection);
    if (outside)
        emit clickedOutside();
}

bool XInputClickMonitor::pointerIsOverOwnWindow() {
    xcb_connection_t* connection = XGetXCBConnection(m_display);
    const auto root = xcb_window_t(m_root);
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    if (!pointer)
        return false;
    const xcb_window_t child = pointer->child;
    std::free(pointer);
    if (child == XCB_WINDOW_NONE)
        return false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || !window->handle())
            continue;
        if (topLevelAncestor(connection, root, xcb_window_t(window->winId())) == child)
            return true;
    }
    return false;
}

} // namespace vontel::platform

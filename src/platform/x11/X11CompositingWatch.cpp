/*
 * Tells whether a compositing manager runs on the screen, by whether its selection has an owner.
 * CompositingWatch::create picks the X11 watch on xcb and otherwise, or when that watch cannot be
 * set up, one that answers yes. The constructor subscribes to owner changes and reads the first
 * state; after that processEvents drains the connection's events and readOwner asks the server
 * again, emitting activeChanged only on a real change.
 */
#include "platform/x11/X11CompositingWatch.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace vontel::platform {

namespace {

// Answers where no X display is reachable: the window system composes.
class AlwaysComposited : public CompositingWatch {
public:
    bool isActive() const override { return true; }
};

} // namespace

std::unique_ptr<CompositingWatch> CompositingWatch::create() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<AlwaysComposited>();
    auto watch = std::make_unique<X11CompositingWatch>();
    if (watch->isValid())
        return watch;
    return std::make_unique<AlwaysComposited>();
}

X11CompositingWatch::X11CompositingWatch(QObject* parent) : CompositingWatch(parent) {
    if (!m_display.isValid())
        return;
    xcb_connection_t* c = m_display.connection();
    // This reply belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // XFixes wants the client's version before its other requests; the answer itself is not used.
    std::free(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // The server assigns extension event numbers at run time, so the number is the extension's
    // base plus the offset.
    m_selectionNotify = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // For screen 0 the name is _NET_WM_CM_S0.
    m_selection = m_display.atom(QByteArray("_NET_WM_CM_S" + QByteArray::number(m_display.screenNumber())).constData());
    // Subscribing comes before readOwner: in the other order, a change between the two would go
    // unnoticed.
    xcb_xfixes_select_selection_input(c, m_display.root(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11CompositingWatch::processEvents);
    readOwner();
    // Events read while waiting for the replies above wait in the queue, not on the socket.
    QMetaObject::invokeMethod(this, &X11CompositingWatch::processEvents, Qt::QueuedConnection);
}

void X11CompositingWatch::readOwner() {
    xcb_connection_t* c = m_display.connection();
    const bool active = selectionOwner(c, m_selection) != XCB_WINDOW_NONE;
    // One manager replacing another leaves the answer as it was, so no signal goes out.
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

void X11CompositingWatch::processEvents() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_display.connection())) {
        // The top bit only marks events sent by another client; it is masked off before comparing.
        // Several changes in one batch cost a single query.
        if ((event->response_type & ~0x80) == m_selectionNotify &&
            reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == m_selection)
            changed = true;
        std::free(event);
    }
    if (changed)
        readOwner();
}

} // namespace vontel::platform

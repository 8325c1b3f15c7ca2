/*
 * Tracks whether the screen's tray selection has an owner and signals when that changes. The
 * constructor subscribes to root-window events, looks up the current owner, then lets a socket
 * notifier drive readEvents. That drains the queue and calls findOwner at most once per batch, the
 * one place where m_owner is set.
 */
#include "platform/x11/X11SystemTray.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <cstdlib>

namespace vontel::platform {

X11SystemTray::X11SystemTray(QObject* parent) : QObject(parent) {
    if (!m_display.isValid())
        return;
    xcb_connection_t* c = m_display.connection();
    // One selection per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
    m_selection = m_display.atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_display.screenNumber())));
    m_manager = m_display.atom("MANAGER");
    // MANAGER messages go to the root window with the structure-notify mask.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_display.root(), XCB_CW_EVENT_MASK, &events);
    // Asked after the root subscription, so a tray starting in between still announces itself. No
    // slot can be connected yet; callers read hasOwner() once construction is done.
    findOwner();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11SystemTray::readEvents);
}

void X11SystemTray::findOwner() {
    xcb_connection_t* c = m_display.connection();
    const xcb_window_t owner = selectionOwner(c, m_selection);
    if (owner != XCB_WINDOW_NONE) {
        // Its destruction tells that the tray has gone.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, owner, XCB_CW_EVENT_MASK, &events);
    }
    xcb_flush(c);
    const bool had = hasOwner();
    m_owner = owner;
    // Compares presence, not the window: one tray directly replacing another updates m_owner
    // without a signal.
    if (had != hasOwner())
        emit ownerChanged(hasOwner());
}

void X11SystemTray::readEvents() {
    xcb_connection_t* c = m_display.connection();
    bool recheck = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // Masks off the bit the server sets on events sent by other clients, as MANAGER messages
        // are.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_manager && message->data.data32[1] == m_selection)
                recheck = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_owner)
                recheck = true;
            break;
        default: break;
        }
        std::free(event);
    }
    // A closed socket stays readable, so an enabled notifier would keep firing.
    if (xcb_connection_has_error(c)) {
        // The server is gone: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    if (recheck)
        findOwner();
}

} // namespace vontel::platform

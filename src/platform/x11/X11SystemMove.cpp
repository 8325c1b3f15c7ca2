#include "platform/SystemMove.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace vontel::platform {

namespace {

// The extended window manager hints' action that cancels a move or resize the client started.
constexpr uint32_t kMoveResizeCancel = 11;
// The pointer's button, and "a normal application" as the source of the request.
constexpr uint32_t kButton = 1;
constexpr uint32_t kSourceApplication = 1;

} // namespace

void cancelSystemMove(QWindow& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    static const xcb_atom_t moveResize = internAtom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = moveResize;
    event.data.data32[2] = kMoveResizeCancel;
    event.data.data32[3] = kButton;
    event.data.data32[4] = kSourceApplication;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace vontel::platform

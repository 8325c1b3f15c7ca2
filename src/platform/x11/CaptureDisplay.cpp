/*
 * Opens a separate xcb connection, finds the root window of its default screen and reads window
 * properties over it. Both property readers go through propertyOf(), which blocks for the reply
 * and drops one of the wrong type or format, so callers get either a value of the kind they asked
 * for or nothing. Atoms are looked up once by name and then kept for the life of the object.
 */
#include "CaptureDisplay.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace vontel::platform {

namespace {

// Long enough for any property we read (a class name, a window list), bounded against hostile sizes.
constexpr uint32_t kMaxPropertyWords = 4096;

// The property's value, when it is of the type and format asked for.
XcbReply<xcb_get_property_reply_t> propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type, uint8_t format) {
    if (!connection || window == XCB_WINDOW_NONE)
        return nullptr;
    // The limit counts four-byte words, so at most 16384 bytes come back and a longer value is cut
    // there.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, kMaxPropertyWords), nullptr));
    // A property the window lacks still gets a reply, with type none and format 0, so this test
    // turns that into null too.
    if (reply && (reply->type != type || reply->format != format))
        reply.reset();
    return reply;
}

} // namespace

CaptureDisplay::CaptureDisplay() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through a connection in an error state, which still has to be
    // released.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // For a display of :0.1 the number is 1, so this steps once, to the second screen; rem reaches
    // 0 if there are too few.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
    // Set only after every check has passed, so a valid object also has its root.
    m_connection = connection;
    m_root = it.data->root;
    m_screenNumber = screenNumber;
}

CaptureDisplay::~CaptureDisplay() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t CaptureDisplay::atom(const char* name) {
    const QByteArray key(name);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return *it;
    const xcb_atom_t result = internAtom(m_connection, name);
    // A failed lookup is not kept, so the next call asks again.
    if (result != XCB_ATOM_NONE)
        m_atoms.insert(key, result);
    return result;
}

std::optional<QByteArray> CaptureDisplay::bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    const auto reply = propertyOf(m_connection, window, property, type, 8);
    if (!reply)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::optional<std::vector<quint32>> CaptureDisplay::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    const auto reply = propertyOf(m_connection, window, property, type, 32);
    if (!reply)
        return std::nullopt;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<quint32>(values, values + count);
}

void CaptureDisplay::sync() {
    if (!m_connection)
        return;
    // The server handles one connection's requests in order, so a reply to this one shows that the
    // earlier ones are done. The answer itself is not used.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace vontel::platform

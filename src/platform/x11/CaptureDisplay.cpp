#include "CaptureDisplay.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace vontel::platform {

namespace {

// Long enough for any property we read (a class name, a window list), bounded against hostile sizes.
constexpr uint32_t kMaxPropertyWords = 4096;

} // namespace

CaptureDisplay::CaptureDisplay() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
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
    if (result != XCB_ATOM_NONE)
        m_atoms.insert(key, result);
    return result;
}

std::optional<QByteArray> CaptureDisplay::bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (!m_connection || window == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, kMaxPropertyWords), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QByteArray> result;
    if (reply->type == type && reply->format == 8)
        result = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                            xcb_get_property_value_length(reply));
    std::free(reply);
    return result;
}

std::optional<std::vector<quint32>> CaptureDisplay::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (!m_connection || window == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, kMaxPropertyWords), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<quint32>> result;
    if (reply->type == type && reply->format == 32) {
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        result.emplace(values, values + count);
    }
    std::free(reply);
    return result;
}

void CaptureDisplay::sync() {
    if (!m_connection)
        return;
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace vontel::platform

/*
 * Serialises named settings into the XSETTINGS byte layout and keeps them as a property on a
 * hidden window, over an X connection of its own. The constructor connects and creates the window,
 * and publish() encodes through Writer, replaces the property and on its first run also claims the
 * selection. If connecting fails, m_connection stays null; publish() does not test for that, so
 * check isValid() first.
 */
#include "XSettingsOwner.h"

#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace vontel::test {

namespace {

// Collects the bytes of one property. The chosen byte order applies to the 16 and 32 bit values;
// text is appended as it is.
class Writer {
public:
    explicit Writer(bool bigEndian) : m_bigEndian(bigEndian) {}

    void card8(quint8 value) { m_bytes.append(char(value)); }
    void card16(quint16 value) {
        uchar buffer[2];
        m_bigEndian ? qToBigEndian(value, buffer) : qToLittleEndian(value, buffer);
        m_bytes.append(reinterpret_cast<const char*>(buffer), 2);
    }
    void card32(quint32 value) {
        uchar buffer[4];
        m_bigEndian ? qToBigEndian(value, buffer) : qToLittleEndian(value, buffer);
        m_bytes.append(reinterpret_cast<const char*>(buffer), 4);
    }
    void padded(const QByteArray& text) {
        m_bytes.append(text);
        // Fills up to a multiple of four: 5 bytes get 3 zeros. The outer modulo turns the 4 that
        // an exact multiple would give into 0, so 8 bytes get none.
        m_bytes.append(QByteArray((4 - text.size() % 4) % 4, '\0'));
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    bool m_bigEndian;
    QByteArray m_bytes;
};

} // namespace

QByteArray XSettingsOwner::encode(const Settings& settings, quint32 serial, bool bigEndian) {
    Writer out(bigEndian);
    // Tells the reader which byte order the rest uses. The header comes to 12 bytes, so the first
    // setting starts on a multiple of four.
    out.card8(bigEndian ? 1 : 0);
    out.card8(0);
    out.card16(0);
    out.card32(serial);
    out.card32(quint32(settings.size()));
    for (const auto& [name, value] : settings) {
        // The variant index is the type code on the wire: 0 integer, 1 string, 2 colour.
        // Reordering the alternatives of Value would break the format.
        out.card8(quint8(value.index()));
        out.card8(0);
        const QByteArray utf8 = name.toUtf8();
        // The length counts UTF-8 bytes without the padding, not characters.
        out.card16(quint16(utf8.size()));
        out.padded(utf8);
        // Every setting carries the current serial, so all of them count as changed on each
        // publish.
        out.card32(serial);
        if (const auto* number = std::get_if<qint32>(&value)) {
            out.card32(quint32(*number));
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray bytes = text->toUtf8();
            out.card32(quint32(bytes.size()));
            out.padded(bytes);
        } else {
            const QColor colour = std::get<QColor>(value);
            // Times 257 stretches 0–255 over the full 16 bits: 255 becomes 65535 and 128 becomes
            // 32896.
            out.card16(quint16(colour.red() * 257));
            out.card16(quint16(colour.green() * 257));
            out.card16(quint16(colour.blue() * 257));
            out.card16(quint16(colour.alpha() * 257));
        }
    }
    return out.bytes();
}

XSettingsOwner::XSettingsOwner() {
    xcb_connection_t* c = xcb_connect(nullptr, &m_screen);
    // xcb_connect() returns an object even on failure, and that object must still be released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    // Steps to the default screen, whose number xcb_connect() stored in m_screen.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < m_screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_window = xcb_generate_id(c);
    // An input-only window must have depth and border 0. It is never mapped; it just holds the
    // property and the selection.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
}

XSettingsOwner::~XSettingsOwner() {
    if (!m_connection)
        return;
    xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}

// Creates the atom if it does not exist yet and waits for the server's reply; gives XCB_ATOM_NONE
// if there is none.
xcb_atom_t XSettingsOwner::atom(const char* name) const {
    auto* reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name),
                                        nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void XSettingsOwner::publish(const Settings& settings) {
    const xcb_atom_t property = atom("_XSETTINGS_SETTINGS");
    const QByteArray bytes = encode(settings, ++m_serial, false);
    // Written before the selection is claimed, so a client that reacts to the announcement finds
    // the settings in place.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, property, property, 8, uint32_t(bytes.size()),
                        bytes.constData());
    if (!m_owning) {
        const QByteArray selectionName = "_XSETTINGS_S" + QByteArray::number(m_screen);
        const xcb_atom_t selection = atom(selectionName.constData());
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        // Zeroed first, so the data fields not set below go out as 0.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_root;
        message.type = atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
        m_owning = true;
    }
    // The focus itself is of no interest: waiting for a reply flushes the queue and proves the
    // server has handled every request before it, so the settings are visible to others on return.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace vontel::test

#include "X11SelectionReader.h"

#include "platform/x11/CaptureDisplay.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace vontel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Far more than any selection worth checking, small enough to keep a hostile owner from filling memory.
constexpr qsizetype kMaxSelectionBytes = 16 * 1024 * 1024;
constexpr uint32_t kReadChunkWords = 256 * 1024;

struct Freed {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed>;

class Reader {
public:
    Reader(const char* selection, std::chrono::milliseconds quiet, std::chrono::milliseconds whole)
        : m_quiet(quiet), m_giveUpAt(Clock::now() + whole) {
        if (!m_display.isValid())
            return;
        xcb_connection_t* c = m_display.connection();
        m_selection = m_display.atom(selection);
        m_property = m_display.atom("VONTEL_TRANSFER");
        m_incr = m_display.atom("INCR");
        m_window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_display.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~Reader() {
        if (m_window != XCB_WINDOW_NONE) {
            xcb_destroy_window(m_display.connection(), m_window);
            xcb_flush(m_display.connection());
        }
    }

    std::optional<QString> read(std::optional<quint32> ownerOf) {
        if (!m_display.isValid() || (ownerOf && !ownedByClientOf(*ownerOf)))
            return std::nullopt;
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}) {
            const xcb_atom_t atom = m_display.atom(target);
            std::optional<QByteArray> bytes = convert(atom);
            if (!bytes)
                continue;
            return atom == XCB_ATOM_STRING ? stringText(*bytes) : QString::fromUtf8(*bytes);
        }
        return std::nullopt;
    }

private:
    // STRING is Latin-1, yet some applications (Chromium among them) answer it with UTF-8. Latin-1
    // text beyond ASCII is almost never valid UTF-8, so valid UTF-8 is taken as such.
    static QString stringText(const QByteArray& bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }

    bool ownedByClientOf(quint32 window) {
        xcb_connection_t* c = m_display.connection();
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
        if (!owner || owner->owner == XCB_WINDOW_NONE)
            return false;
        // The server hands each client one block of resource ids; the bits above the mask name the client.
        const uint32_t mask = xcb_get_setup(c)->resource_id_mask;
        return (owner->owner & ~mask) == (window & ~mask);
    }

    // Waits for the next event that accept takes, at most quiet from now and never past the whole
    // read's end (an owner handing tiny pieces over just within quiet would otherwise set the pace);
    // nullptr then.
    template <typename Accept>
    Reply<xcb_generic_event_t> next(Accept accept) {
        xcb_connection_t* c = m_display.connection();
        const Clock::time_point deadline = std::min(Clock::now() + m_quiet, m_giveUpAt);
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                Reply<xcb_generic_event_t> held(event);
                if (accept(event))
                    return held;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(c))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&descriptor, 1, int(left.count()) + 1);
        }
    }

    // The property's whole value, deleted once read; nullopt on a type other than expected.
    std::optional<QByteArray> take(xcb_atom_t expected, xcb_atom_t* type) {
        xcb_connection_t* c = m_display.connection();
        QByteArray bytes;
        for (uint32_t offset = 0;;) {
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset, kReadChunkWords),
                nullptr));
            if (!reply)
                return std::nullopt;
            *type = reply->type;
            if (reply->type != expected && reply->type != m_incr)
                return std::nullopt;
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
            if (bytes.size() > kMaxSelectionBytes)
                return std::nullopt;
            if (reply->bytes_after == 0)
                break;
            offset += uint32_t(xcb_get_property_value_length(reply.get())) / 4;
        }
        // Deleting it tells an owner handing the text over in pieces to send the next one.
        xcb_delete_property(c, m_window, m_property);
        xcb_flush(c);
        return bytes;
    }

    std::optional<QByteArray> convert(xcb_atom_t target) {
        xcb_connection_t* c = m_display.connection();
        xcb_delete_property(c, m_window, m_property);
        xcb_convert_selection(c, m_window, m_selection, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(c);
        // A late answer to an earlier ask that timed out names that ask's target: it is not this one's.
        const auto notified = next([this, target](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            return notify->requestor == m_window && notify->target == target;
        });
        if (!notified || reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE)
            return std::nullopt;

        xcb_atom_t type = XCB_ATOM_NONE;
        std::optional<QByteArray> first = take(target, &type);
        if (!first || type != m_incr)
            return first;
        // In pieces: each new value of the property is the next piece, an empty one the end.
        QByteArray whole;
        while (true) {
            const auto piece = next([this](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                return change->window == m_window && change->atom == m_property &&
                       change->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!piece)
                return std::nullopt;
            std::optional<QByteArray> bytes = take(target, &type);
            if (!bytes || type != target)
                return std::nullopt;
            if (bytes->isEmpty())
                return whole;
            whole.append(*bytes);
            if (whole.size() > kMaxSelectionBytes)
                return std::nullopt;
        }
    }

    CaptureDisplay m_display;
    std::chrono::milliseconds m_quiet;
    Clock::time_point m_giveUpAt;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace

std::optional<QString> readSelectionText(const char* selection, std::chrono::milliseconds quiet,
                                         std::optional<quint32> ownerOf, std::chrono::milliseconds whole) {
    return Reader(selection, quiet, whole).read(ownerOf);
}

} // namespace vontel::platform

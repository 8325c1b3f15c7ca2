#include "X11PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <poll.h>

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

// The owner is another process; one that answers at all answers within milliseconds.
constexpr std::chrono::milliseconds kConversionLimit = 250ms;
// Far more than any selection worth checking, small enough to keep a hostile owner from filling memory.
constexpr qsizetype kMaxSelectionBytes = 16 * 1024 * 1024;
constexpr uint32_t kReadChunkWords = 64 * 1024;

struct Freed {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using ReplyOf = std::unique_ptr<T, Freed>;

bool isSelectionNotify(const xcb_generic_event_t* event, xcb_window_t requestor) {
    return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
           reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == requestor;
}

} // namespace

X11PrimarySelection::X11PrimarySelection() {
    if (!m_display.isValid())
        return;
    xcb_connection_t* c = m_display.connection();
    m_requestor = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_requestor, m_display.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
}

X11PrimarySelection::~X11PrimarySelection() {
    if (m_display.isValid() && m_requestor != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_display.connection(), m_requestor);
        xcb_flush(m_display.connection());
    }
}

bool X11PrimarySelection::sameClient(xcb_window_t a, xcb_window_t b) const {
    // The server hands each client one block of resource ids; the bits above the mask name the client.
    const uint32_t mask = xcb_get_setup(m_display.connection())->resource_id_mask;
    return (a & ~mask) == (b & ~mask);
}

std::optional<QString> X11PrimarySelection::textOwnedBy(WindowId window) {
    if (!m_display.isValid() || window.value == 0)
        return std::nullopt;
    // Our own selection would have to be served by the event loop we are blocking.
    if (QGuiApplication::clipboard()->ownsSelection())
        return std::nullopt;
    if (!ownerOf(window))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + kConversionLimit;
    if (auto text = convert(m_display.atom("UTF8_STRING"), deadline))
        return text;
    return convert(XCB_ATOM_STRING, deadline);
}

std::optional<xcb_window_t> X11PrimarySelection::ownerOf(WindowId window) {
    if (!m_display.isValid() || window.value == 0)
        return std::nullopt;
    xcb_connection_t* c = m_display.connection();
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
    if (!owner)
        return std::nullopt;
    const xcb_window_t ownerWindow = owner->owner;
    std::free(owner);
    if (ownerWindow == XCB_WINDOW_NONE || !sameClient(ownerWindow, static_cast<xcb_window_t>(window.value)))
        return std::nullopt;
    return ownerWindow;
}

bool X11PrimarySelection::isOwnedBy(WindowId window) { return ownerOf(window).has_value(); }

namespace {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void X11PrimarySelection::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

bool X11PrimarySelection::offersText() {
    xcb_connection_t* qt = qtConnection();
    if (!qt || !QGuiApplication::clipboard()->ownsSelection())
        return false;
    ReplyOf<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(qt, xcb_get_selection_owner(qt, XCB_ATOM_PRIMARY), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return false;
    // Every id a connection creates lies in its own range.
    const xcb_setup_t* setup = xcb_get_setup(qt);
    return (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

xcb_generic_event_t* X11PrimarySelection::waitFor(std::chrono::steady_clock::time_point deadline,
                                                  bool (*accept)(const xcb_generic_event_t*, xcb_window_t)) {
    xcb_connection_t* c = m_display.connection();
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if (accept(event, m_requestor))
                return event;
            std::free(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return nullptr;
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, int(left.count()) + 1);
    }
}

std::optional<QString> X11PrimarySelection::convert(xcb_atom_t target, std::chrono::steady_clock::time_point deadline) {
    xcb_connection_t* c = m_display.connection();
    const xcb_atom_t property = m_display.atom("VONTEL_SELECTION");
    // An answer that came after an earlier conversion gave up must not pass for this one.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(c))
        std::free(stale);
    xcb_delete_property(c, m_requestor, property);
    xcb_convert_selection(c, m_requestor, XCB_ATOM_PRIMARY, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    xcb_generic_event_t* event = waitFor(deadline, isSelectionNotify);
    if (!event)
        return std::nullopt;
    const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
    std::free(event);
    if (answered == XCB_ATOM_NONE)
        return std::nullopt;

    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    for (uint32_t offset = 0;;) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_requestor, property, XCB_GET_PROPERTY_TYPE_ANY, offset, kReadChunkWords), nullptr);
        if (!reply)
            return std::nullopt;
        type = reply->format == 8 ? reply->type : xcb_atom_t(XCB_ATOM_NONE);
        const int length = xcb_get_property_value_length(reply);
        const uint32_t after = reply->bytes_after;
        if (type == target)
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        std::free(reply);
        // An owner hands over a selection of several megabytes in pieces (INCR), which a capture
        // would not wait for anyway: the copy takes over.
        if (type != target || bytes.size() > kMaxSelectionBytes || after == 0)
            break;
        offset += uint32_t(length) / 4;
    }
    xcb_delete_property(c, m_requestor, property);
    xcb_flush(c);
    if (type != target || bytes.size() > kMaxSelectionBytes)
        return std::nullopt;
    return target == XCB_ATOM_STRING ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

} // namespace vontel::platform

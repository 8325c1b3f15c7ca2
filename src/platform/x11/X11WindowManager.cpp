#include "X11WindowManager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

// A window holds a few dozen windows at most; a walk through far more is cut short, and tells nothing.
constexpr int kMaxWindowsWalked = 2048;
// The keyboard's focus set to no window, or to whichever the pointer is in.
constexpr xcb_window_t kPointerRoot = 1;

// EWMH source indication for a request on the user's behalf, which focus-stealing prevention lets through.
constexpr quint32 kSourcePager = 2;
constexpr std::chrono::milliseconds kActivationPoll = 10ms;

} // namespace

X11WindowManager::X11WindowManager() = default;

std::optional<WindowId> X11WindowManager::activeWindow() {
    if (!m_display.isValid())
        return std::nullopt;
    const auto values = m_display.cardinals(m_display.root(), m_display.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!values || values->empty() || values->front() == XCB_WINDOW_NONE)
        return std::nullopt;
    // Until the window manager has read that the active window was destroyed, it still names it.
    const WindowId window{values->front()};
    if (!exists(window))
        return std::nullopt;
    return window;
}

std::optional<qint64> X11WindowManager::processId(WindowId window) {
    if (!m_display.isValid())
        return std::nullopt;
    return m_processes.processId(static_cast<xcb_window_t>(window.value));
}

std::optional<qint64> X11WindowManager::claimedProcessId(WindowId window) {
    if (!m_display.isValid())
        return std::nullopt;
    const auto values = m_display.cardinals(static_cast<xcb_window_t>(window.value), m_display.atom("_NET_WM_PID"),
                                            XCB_ATOM_CARDINAL);
    if (!values || values->empty() || values->front() == 0)
        return std::nullopt;
    return qint64(values->front());
}

QStringList X11WindowManager::windowClass(WindowId window) {
    if (!m_display.isValid())
        return {};
    const auto value = m_display.bytes(static_cast<xcb_window_t>(window.value), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!value)
        return {};
    // Instance and class, each ended by a NUL.
    QStringList names;
    for (const QByteArray& part : value->split('\0')) {
        if (!part.isEmpty())
            names << QString::fromLatin1(part);
    }
    return names;
}

QString X11WindowManager::clientMachine(WindowId window) {
    if (!m_display.isValid())
        return {};
    // A text property: a host name reads the same in each of its encodings.
    const auto id = static_cast<xcb_window_t>(window.value);
    for (const xcb_atom_t type :
         {xcb_atom_t(XCB_ATOM_STRING), m_display.atom("UTF8_STRING"), m_display.atom("COMPOUND_TEXT")}) {
        if (const auto value = m_display.bytes(id, XCB_ATOM_WM_CLIENT_MACHINE, type))
            return QString::fromUtf8(value->split('\0').front());
    }
    return {};
}

std::optional<DeviceRect> X11WindowManager::geometry(WindowId window) {
    if (!m_display.isValid())
        return std::nullopt;
    xcb_connection_t* connection = m_display.connection();
    const auto id = static_cast<xcb_window_t>(window.value);
    const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, id);
    const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(connection, id, m_display.root(), 0, 0);
    xcb_get_geometry_reply_t* sizeReply = xcb_get_geometry_reply(connection, size, nullptr);
    xcb_translate_coordinates_reply_t* placeReply = xcb_translate_coordinates_reply(connection, place, nullptr);
    std::optional<DeviceRect> result;
    if (sizeReply && placeReply)
        result = DeviceRect{double(placeReply->dst_x), double(placeReply->dst_y), double(sizeReply->width),
                            double(sizeReply->height)};
    std::free(sizeReply);
    std::free(placeReply);
    return result;
}

bool X11WindowManager::holdsAnotherClient(WindowId window) {
    if (!m_display.isValid())
        return true;
    xcb_connection_t* connection = m_display.connection();
    // The server hands each client one block of resource ids; the bits above the mask name the client.
    const uint32_t mask = xcb_get_setup(connection)->resource_id_mask;
    const auto top = static_cast<xcb_window_t>(window.value);
    const auto another = [&](xcb_window_t id) { return (id & ~mask) != (top & ~mask); };
    // Synthetic keys go where the keyboard's focus is.
    {
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const bool elsewhere = !focus || focus->focus == XCB_WINDOW_NONE || focus->focus == kPointerRoot ||
                               (another(focus->focus) && focus->focus != m_display.root());
        std::free(focus);
        if (elsewhere)
            return true;
    }
    // An embedder keeps the focus and hands the keys on to the client inside (GtkSocket, tabbed).
    std::vector<xcb_window_t> pending{top};
    int walked = 0;
    while (!pending.empty()) {
        const xcb_window_t parent = pending.back();
        pending.pop_back();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
        if (!tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            found = another(children[i]);
            pending.push_back(children[i]);
        }
        std::free(tree);
        walked += count;
        if (found || walked > kMaxWindowsWalked)
            return true;
    }
    return false;
}

bool X11WindowManager::exists(WindowId window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        m_display.connection(),
        xcb_get_window_attributes(m_display.connection(), static_cast<xcb_window_t>(window.value)), nullptr);
    const bool found = reply != nullptr;
    std::free(reply);
    return found;
}

bool X11WindowManager::activate(WindowId window, std::chrono::milliseconds limit) {
    if (!m_display.isValid() || !exists(window))
        return false;
    if (activeWindow() == window)
        return true;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.value);
    event.type = m_display.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(m_display.connection(), 0, m_display.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_display.connection());

    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (activeWindow() == window)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kActivationPoll);
    }
}

} // namespace vontel::platform

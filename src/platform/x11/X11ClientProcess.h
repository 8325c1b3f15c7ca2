#pragma once

#include <xcb/xcb.h>

#include <QtGlobal>

#include <optional>

namespace vontel::platform {

// Which process made an X client's windows, as the X server knows it: the peer of the client's local
// connection, which no client can set, unlike the _NET_WM_PID a window carries (a sandboxed
// application's names a process of its own pid namespace). One per connection; any thread, one at a time.
class X11ClientProcess {
public:
    explicit X11ClientProcess(xcb_connection_t* connection);

    // The process of the client that made window, by the server's numbering; nullopt for a client over
    // the network, a server without the X-Resource extension, or a window gone.
    std::optional<qint64> serverProcessId(xcb_window_t window);
    // As serverProcessId, only where the server numbers processes as this process does (it runs in our
    // pid namespace): a number that names a process here.
    std::optional<qint64> processId(xcb_window_t window);
    // Whether the same client made both windows, or two clients of one process (an application with a
    // second connection, as alacritty keeps for its selections).
    bool sameApplication(xcb_window_t a, xcb_window_t b);

private:
    bool numbersAsWeDo();

    xcb_connection_t* m_connection = nullptr;
    bool m_hasExtension = false;
    std::optional<bool> m_numbersAsWeDo;
};

} // namespace vontel::platform

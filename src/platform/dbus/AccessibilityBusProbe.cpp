#include "AccessibilityBusProbe.h"

#include "platform/ChildEnvironment.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vontel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The name Qt's bridge gives its connection to the accessibility bus.
constexpr char kQtBridgeConnection[] = "a11y";
// Nothing listens here: a connection to it fails at once.
constexpr char kNowhere[] = "unix:path=/nonexistent/vontel-accessibility-bus";

// The bus's address as at-spi-bus-launcher leaves it on the root window; empty without one.
QByteArray addressOnTheDisplay(xcb_connection_t* connection) {
    QByteArray address;
    const char name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (property)
            address = QByteArray(static_cast<const char*>(xcb_get_property_value(property)),
                                 xcb_get_property_value_length(property));
        std::free(property);
    }
    std::free(atom);
    return address;
}

QByteArray addressOnTheDisplay() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const QByteArray address = xcb_connection_has_error(connection) ? QByteArray() : addressOnTheDisplay(connection);
    xcb_disconnect(connection);
    return address;
}

// The socket of the first unix entry of a D-Bus address (path= or abstract=).
bool socketOf(const QByteArray& address, sockaddr_un& socket, socklen_t& length) {
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const bool abstract = pair.startsWith("abstract=");
            if (!abstract && !pair.startsWith("path="))
                continue;
            const QByteArray path = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
            std::memset(&socket, 0, sizeof socket);
            socket.sun_family = AF_UNIX;
            const std::size_t offset = abstract ? 1 : 0;
            if (path.isEmpty() || std::size_t(path.size()) + offset >= sizeof socket.sun_path)
                return false;
            std::memcpy(socket.sun_path + offset, path.constData(), std::size_t(path.size()));
            length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(path.size()) + (abstract ? 0 : 1));
            return true;
        }
    }
    return false;
}

// Waits for the descriptor until the deadline; false once it has passed.
bool ready(int descriptor, short events, Clock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd waited{descriptor, events, 0};
        const int result = ::poll(&waited, 1, int(left));
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
    }
}

// The first words of a connection: the authentication's. False where they cannot go by the deadline.
bool greet(int descriptor, Clock::time_point deadline) {
    const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
    const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
    return ready(descriptor, POLLOUT, deadline) &&
           ::send(descriptor, hello.constData(), std::size_t(hello.size()), MSG_NOSIGNAL) == hello.size();
}

} // namespace

AccessibilityBusProbe::AccessibilityBusProbe(xcb_connection_t* display, std::chrono::milliseconds bound)
    : m_deadline(Clock::now() + bound) {
    QByteArray address = qgetenv("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty())
        address = display ? addressOnTheDisplay(display) : addressOnTheDisplay();
    sockaddr_un socket{};
    socklen_t length = 0;
    if (address.isEmpty() || !socketOf(address, socket, length))
        return;
    m_descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_descriptor < 0)
        return;
    if (::connect(m_descriptor, reinterpret_cast<const sockaddr*>(&socket), length) == 0) {
        m_greeting = greet(m_descriptor, m_deadline) ? Greeting::sent : Greeting::failed;
    } else if (errno != EINPROGRESS && errno != EAGAIN) {
        // Nothing there to wait for.
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

AccessibilityBusProbe::~AccessibilityBusProbe() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool AccessibilityBusProbe::answers() {
    if (m_descriptor < 0)
        return true;
    if (m_greeting == Greeting::notSent)
        m_greeting = greet(m_descriptor, m_deadline) ? Greeting::sent : Greeting::failed;
    const bool answered = m_greeting == Greeting::sent && ready(m_descriptor, POLLIN, m_deadline);
    ::close(m_descriptor);
    m_descriptor = -1;
    return answered;
}

void keepGtkOffTheAccessibilityBus() { setForThisProcessOnly("NO_AT_BRIDGE", "1"); }

void keepQtOffTheAccessibilityBus() {
    // Taken by the bridge as its own when it comes up: it asks for a connection of this name, and one
    // that exists is handed over as it is.
    QDBusConnection::connectToBus(QString::fromLatin1(kNowhere), QString::fromLatin1(kQtBridgeConnection));
}

} // namespace vontel::platform

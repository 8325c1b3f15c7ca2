// The start-up's question to the accessibility bus: asked when the probe is made, answered within a
// bound that counts from then, and read through the display connection the start-up already has.
#include "platform/dbus/AccessibilityBusProbe.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using vontel::platform::AccessibilityBusProbe;
using Clock = std::chrono::steady_clock;

// A bus daemon on a socket of its own: it takes one connection, reads its first words and answers
// them after `delay`, or never.
class FakeBus {
public:
    explicit FakeBus(std::optional<std::chrono::milliseconds> delay) : m_delay(delay) {
        m_path = QFile::encodeName(m_folder.filePath(QStringLiteral("bus")));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_path.constData(), std::size_t(m_path.size()));
        m_listening = ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_listener, 4) == 0;
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeBus() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    bool listening() const { return m_listening; }
    QByteArray address() const { return "unix:path=" + m_path; }
    // Whether the connection's first words have arrived.
    bool greeted() const { return m_greeted; }

private:
    void serve() {
        int connection = -1;
        while (!m_stop && connection < 0) {
            pollfd waited{m_listener, POLLIN, 0};
            if (::poll(&waited, 1, 20) > 0)
                connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        char buffer[256];
        while (!m_stop && connection >= 0 && !m_greeted) {
            pollfd waited{connection, POLLIN, 0};
            if (::poll(&waited, 1, 20) > 0 && ::read(connection, buffer, sizeof buffer) > 0)
                m_greeted = true;
        }
        const Clock::time_point answerAt = Clock::now() + m_delay.value_or(0ms);
        while (!m_stop && (!m_delay || Clock::now() < answerAt))
            std::this_thread::sleep_for(5ms);
        if (m_delay && connection >= 0) {
            const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
            (void)::send(connection, ok, sizeof ok - 1, MSG_NOSIGNAL);
        }
        while (!m_stop)
            std::this_thread::sleep_for(5ms);
        if (connection >= 0)
            ::close(connection);
    }

    QTemporaryDir m_folder;
    QByteArray m_path;
    std::optional<std::chrono::milliseconds> m_delay;
    int m_listener = -1;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_greeted{false};
    std::thread m_thread;
};

// The bus named in the environment for one case; the test's own setting is put back after.
class BusAddress {
public:
    explicit BusAddress(const QByteArray& address)
        : m_saved(qgetenv("AT_SPI_BUS_ADDRESS")), m_had(qEnvironmentVariableIsSet("AT_SPI_BUS_ADDRESS")) {
        if (address.isNull())
            qunsetenv("AT_SPI_BUS_ADDRESS");
        else
            qputenv("AT_SPI_BUS_ADDRESS", address);
    }
    ~BusAddress() {
        if (m_had)
            qputenv("AT_SPI_BUS_ADDRESS", m_saved);
        else
            qunsetenv("AT_SPI_BUS_ADDRESS");
    }

private:
    QByteArray m_saved;
    bool m_had;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(AccessibilityBusProbe, AnswersByWhatTheNamedBusDoesWithinTheBound) {
    struct Case {
        const char* name;
        // The fake bus's delay before it answers; none: it never does. Unused for a fixed address.
        std::optional<std::chrono::milliseconds> delay;
        // An address to name instead of the fake bus's.
        const char* fixedAddress;
        bool answers;
        // The longest answers() may take.
        std::chrono::milliseconds within;
    };
    const Case cases[] = {
        {"a bus that answers at once", 0ms, nullptr, true, 1000ms},
        {"a bus that answers after a while", 100ms, nullptr, true, 1000ms},
        {"a bus that takes the connection and never says a word", std::nullopt, nullptr, false, 1000ms},
        // Not the bound waited out.
        {"a socket nobody listens on", std::nullopt, "unix:path=/nonexistent/vontel-test-bus", true, 250ms},
        {"an address of no unix socket", std::nullopt, "tcp:host=127.0.0.1,port=9", true, 250ms},
        {"an abstract socket nobody listens on", std::nullopt, "unix:abstract=/vontel-test-nowhere", true, 250ms},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        FakeBus bus(each.delay);
        ASSERT_TRUE(bus.listening());
        const BusAddress named(each.fixedAddress ? QByteArray(each.fixedAddress) : bus.address());
        AccessibilityBusProbe probe(nullptr, 500ms);
        const Clock::time_point asked = Clock::now();
        EXPECT_EQ(probe.answers(), each.answers);
        EXPECT_LT(millisecondsSince(asked), double(each.within.count()));
    }
}

// The question goes out when the probe is made: the start-up's work before answers() overlaps the
// daemon's reply, and a bus that stays silent has used up the bound by then.
TEST(AccessibilityBusProbe, AsksWhenMadeAndCountsTheBoundFromThen) {
    {
        FakeBus bus(0ms);
        ASSERT_TRUE(bus.listening());
        const BusAddress named(bus.address());
        AccessibilityBusProbe probe(nullptr, 2s);
        const Clock::time_point made = Clock::now();
        while (!bus.greeted() && Clock::now() - made < 1s)
            std::this_thread::sleep_for(2ms);
        EXPECT_TRUE(bus.greeted()) << "nothing was asked before answers()";
        EXPECT_TRUE(probe.answers());
    }
    {
        FakeBus bus(std::nullopt);
        ASSERT_TRUE(bus.listening());
        const BusAddress named(bus.address());
        AccessibilityBusProbe probe(nullptr, 500ms);
        std::this_thread::sleep_for(550ms);
        const Clock::time_point asked = Clock::now();
        EXPECT_FALSE(probe.answers());
        EXPECT_LT(millisecondsSince(asked), 250.0) << "the bound was counted again from answers()";
    }
}

// Where the environment names no bus, the one at-spi-bus-launcher leaves on the root window is asked,
// through the connection the caller passes, which stays open.
TEST(AccessibilityBusProbe, AsksTheDisplaysBusWhereTheEnvironmentNamesNone) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    // The session's own bus is put back after.
    xcb_get_property_reply_t* saved = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_STRING, 0, 1024), nullptr);
    const QByteArray sessionBus = saved ? QByteArray(static_cast<const char*>(xcb_get_property_value(saved)),
                                                     xcb_get_property_value_length(saved))
                                        : QByteArray();
    std::free(saved);

    FakeBus bus(std::nullopt);
    ASSERT_TRUE(bus.listening());
    const QByteArray address = bus.address();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_STRING, 8, uint32_t(address.size()),
                        address.constData());
    xcb_flush(connection);
    {
        const BusAddress named{QByteArray()};
        AccessibilityBusProbe probe(connection, 200ms);
        EXPECT_FALSE(probe.answers()) << "the silent bus on the display was not asked";
        EXPECT_TRUE(bus.greeted());
    }
    // The connection stays the caller's.
    EXPECT_EQ(xcb_connection_has_error(connection), 0);
    if (sessionBus.isEmpty())
        xcb_delete_property(connection, root, property);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_STRING, 8,
                            uint32_t(sessionBus.size()), sessionBus.constData());
    xcb_flush(connection);
    // Read back before the connection closes, which could otherwise drop the change.
    xcb_get_property_reply_t* back = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_STRING, 0, 1024), nullptr);
    EXPECT_EQ(back ? QByteArray(static_cast<const char*>(xcb_get_property_value(back)), xcb_get_property_value_length(back))
                   : QByteArray(),
              sessionBus);
    std::free(back);
    xcb_disconnect(connection);
}

} // namespace

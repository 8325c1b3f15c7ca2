/*
 * Checks when the menu bar controller gets a tray icon on X11: none without a tray host, one when
 * a host starts later, and one at construction when a host is already up. The host is a small X
 * client inside the test process that claims the tray selection, announces itself and is then
 * polled for dock requests. Whether a test builds the controller before or after the host decides
 * which case it covers.
 */
#include "StatusItemFixture.h"

#include "LogCapture.h"
#include "menubar/MenuBarController.h"
#include "menubar/UpdaterController.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vontel::test {
namespace {

using menubar::MenuBarController;

// A tray host of the X system tray protocol on its own connection: it owns the tray selection of
// screen 0, announces itself, and records the windows that ask to be docked (without embedding
// them).
class FakeTrayHost {
public:
    FakeTrayHost() {
        m_connection = xcb_connect(nullptr, nullptr);
        // Returning here leaves m_window at 0, which is how isRunning() tells a failed connection
        // from a working host.
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        // Ownership is taken before the announcement below, so a client that reacts to MANAGER by
        // looking up the selection's owner finds this window.
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        // The event goes to the root window, where it reaches the clients that selected
        // StructureNotify there.
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        // xcb buffers requests. The replies awaited in atom() push out the earlier ones, but
        // nothing after the last atom() call would send the announcement.
        xcb_flush(m_connection);
    }
    // xcb_connect returns a non-null object even on failure, so this also runs after the early
    // return. Closing the connection makes the server destroy the window and drop its hold on the
    // selection.
    ~FakeTrayHost() { xcb_disconnect(m_connection); }

    bool isRunning() const { return m_window != 0 && !xcb_connection_has_error(m_connection); }

    // Reads what has arrived; true once a window has asked to be docked.
    bool dockRequested() {
        // Polling doesn't block, so qWaitFor can call this repeatedly while the icon's side keeps
        // running in the same event loop.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit marks events made with SendEvent, as client messages are: 161 & 0x7f
            // gives 33, the client message type.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // SYSTEM_TRAY_REQUEST_DOCK is opcode 0; the third field names the icon's window.
                if (message->type == m_opcode && message->data.data32[1] == 0 && message->data.data32[2] != 0)
                    m_docked = true;
            }
            std::free(event);
        }
        // The flag stays set, since the event that set it has been consumed and later calls would
        // not see it again.
        return m_docked;
    }

private:
    xcb_atom_t atom(const char* name) {
        // Waits for the server's reply; the 0 asks it to create the atom if it doesn't exist. A
        // failed request gives a null reply and so XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    bool m_docked = false;
};

TEST_F(StatusItemTest, WithoutATrayHostTheProgramLogsItOnceAndTheMenuStillOpens) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the private display runs no tray host";
    LogCapture log;
    MenuBarController first(state(), *updater, {.shortcuts = &shortcuts, .quit = {}});
    // With a second controller, a message logged once per controller would count 2 below instead
    // of 1.
    MenuBarController second(state(), *updater, {.shortcuts = &shortcuts, .quit = {}});
    EXPECT_EQ(first.statusItem(), nullptr);
    EXPECT_EQ(log.lines().filter("No system tray").size(), 1);
    first.menu()->popup(QPoint(100, 100));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(first.menu()));
    first.menu()->close();
}

TEST_F(StatusItemTest, ATrayHostThatStartsLaterGetsTheIcon) {
    LogCapture log;
    MenuBarController controller(state(), *updater, {.shortcuts = &shortcuts, .quit = {}});
    EXPECT_EQ(controller.statusItem(), nullptr);

    FakeTrayHost host;
    ASSERT_TRUE(host.isRunning());
    // The wait runs the event loop, without which the controller could not notice the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.statusItem() != nullptr; }, 5000))
        << "the tray host's arrival went unnoticed";
    EXPECT_TRUE(controller.statusItem()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.dockRequested(); }, 5000));
    EXPECT_EQ(log.lines().filter("A system tray appeared").size(), 1);
}

TEST_F(StatusItemTest, WithATrayHostTheIconAsksToBeDockedAndAClickOpensTheMenu) {
    FakeTrayHost host;
    ASSERT_TRUE(host.isRunning());
    // Waiting before the controller is built means it finds the tray during construction, so the
    // assertion after it needs no wait.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    MenuBarController controller(state(), *updater, {.shortcuts = &shortcuts, .quit = {}});
    ASSERT_NE(controller.statusItem(), nullptr);
    EXPECT_TRUE(controller.statusItem()->isVisible());
    EXPECT_FALSE(controller.statusItem()->icon().isNull());
    EXPECT_EQ(controller.statusItem()->contextMenu(), controller.menu());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.dockRequested(); }, 5000));

    // The fake host never embeds the icon, so there is nothing to click; the signal is emitted by
    // hand. The menu must be visible as soon as the emit returns.
    emit controller.statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(controller.menu()->isVisible());
    controller.menu()->close();
}

} // namespace
} // namespace vontel::test

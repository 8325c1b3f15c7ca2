#pragma once

// The desktop as the tray tests see it from outside the program: the X server's windows read on a
// connection of the test's own, and trayer, a tray host from the distribution.
#include "ChildProcess.h"
#include "platform/x11/CaptureDisplay.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStyleHints>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace vontel::test {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// What the test reads from the X server, on a connection of its own.
class Desktop {
public:
    struct Window {
        xcb_window_t id = XCB_WINDOW_NONE;
        QRect screenRect;
    };

    bool isValid() const { return m_display.isValid(); }

    xcb_window_t trayOwner() {
        const auto reply = owned(xcb_get_selection_owner_reply(
            connection(), xcb_get_selection_owner(connection(), m_display.atom("_NET_SYSTEM_TRAY_S0")), nullptr));
        return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The viewable window of the process that sits inside a window of the client owning the tray
    // selection: its icon, embedded by the host.
    std::optional<Window> embeddedIcon(qint64 pid) {
        const xcb_window_t owner = trayOwner();
        if (owner == XCB_WINDOW_NONE)
            return std::nullopt;
        std::optional<Window> found;
        visit(m_display.root(), false, [&](xcb_window_t window, bool insideTray) {
            if (insideTray && !found && processOf(window) == pid)
                found = viewable(window);
            return insideTray || clientOf(window) == clientOf(owner);
        });
        return found;
    }

    // The processes with a viewable window inside the tray host's: one icon each.
    QSet<qint64> processesWithIcons() {
        const xcb_window_t owner = trayOwner();
        QSet<qint64> found;
        if (owner == XCB_WINDOW_NONE)
            return found;
        visit(m_display.root(), false, [&](xcb_window_t window, bool insideTray) {
            if (insideTray && clientOf(window) != clientOf(owner) && viewable(window)) {
                if (const qint64 pid = processOf(window); pid > 0)
                    found.insert(pid);
            }
            return insideTray || clientOf(window) == clientOf(owner);
        });
        return found;
    }

    // The process's viewable top-level window that the window manager leaves alone, topmost first:
    // a popup such as its menu.
    std::optional<Window> popup(qint64 pid) {
        const auto tree = owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), m_display.root()), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            const auto attributes = owned(
                xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), children[i]), nullptr));
            if (attributes && attributes->override_redirect && processOf(children[i]) == pid) {
                if (const auto window = viewable(children[i]))
                    return window;
            }
        }
        return std::nullopt;
    }

    // Every viewable window of the process, wherever the window manager has put it.
    QList<Window> viewableWindows(qint64 pid) {
        QList<Window> found;
        visit(m_display.root(), false, [&](xcb_window_t window, bool) {
            if (processOf(window) == pid) {
                if (const auto shown = viewable(window))
                    found.append(*shown);
            }
            return false;
        });
        return found;
    }

    // The process's viewable window with this title, wherever the window manager has put it.
    std::optional<Window> windowTitled(qint64 pid, const QString& title) {
        std::optional<Window> found;
        visit(m_display.root(), false, [&](xcb_window_t window, bool) {
            if (!found && processOf(window) == pid &&
                m_display.bytes(window, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING")) == title.toUtf8())
                found = viewable(window);
            return false;
        });
        return found;
    }

    // The process whose window the pointer is over: the innermost window under it that names one (a
    // window manager's frame holds its client's, a tray host's window the icon's); -1 over none.
    qint64 processUnderPointer() {
        qint64 found = -1;
        xcb_window_t window = m_display.root();
        while (window != XCB_WINDOW_NONE) {
            if (const qint64 pid = processOf(window); pid > 0)
                found = pid;
            const auto pointer = owned(xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), window), nullptr));
            if (!pointer || !pointer->same_screen)
                break;
            window = pointer->child;
        }
        return found;
    }

    // Whether another client holds the keyboard, as an open menu does: keys then reach it alone, and no
    // global shortcut fires. Told by a grab of the test's own, let go at once.
    bool keyboardGrabbedByAnotherClient() {
        const auto reply = owned(xcb_grab_keyboard_reply(
            connection(),
            xcb_grab_keyboard(connection(), 0, m_display.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(connection(), XCB_CURRENT_TIME);
            m_display.sync();
        }
        return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    // A left click at this point of the screen, as the user's mouse gives it. Clicks come far enough
    // apart that none makes a double click with the one before.
    void click(QPoint at) {
        waitOutDoubleClick();
        movePointer(at);
        pressAndRelease();
    }

    // The process's tray menu, opened by a click on its icon: the popup window the click makes. A click
    // given just as the host maps the icon anew can reach no window of the program's at all (Qt's own
    // input log shows the pointer entering the icon and no press); a click without a menu is given again.
    std::optional<Window> openIconMenu(qint64 pid, std::chrono::milliseconds limit) {
        constexpr std::chrono::milliseconds kMenuAfterClick{5000};
        QElapsedTimer timer;
        timer.start();
        std::optional<Window> menu;
        while (!menu && timer.elapsed() < limit.count()) {
            if (!clickEmbeddedIcon(pid, limit - std::chrono::milliseconds(timer.elapsed())))
                break;
            QElapsedTimer sinceClick;
            sinceClick.start();
            while (!(menu = popup(pid)) && sinceClick.elapsed() < kMenuAfterClick.count())
                QTest::qWait(20);
        }
        return menu;
    }

    // A left click on the process's tray icon, given only once the pointer rests on the icon's window:
    // a host lays its icons out again as they arrive (trayer moves them as its panel grows), and a
    // click where the icon was a moment ago lands beside it. Where the icon was clicked, or nothing
    // when it never stayed under the pointer within the limit.
    std::optional<Window> clickEmbeddedIcon(qint64 pid, std::chrono::milliseconds limit) {
        waitOutDoubleClick();
        QElapsedTimer timer;
        timer.start();
        do {
            if (const std::optional<Window> icon = embeddedIcon(pid)) {
                movePointer(icon->screenRect.center());
                if (pointerIsOver(icon->id)) {
                    pressAndRelease();
                    return icon;
                }
            }
            QTest::qWait(20);
        } while (timer.elapsed() < limit.count());
        return std::nullopt;
    }

private:
    xcb_connection_t* connection() const { return m_display.connection(); }

    void waitOutDoubleClick() {
        if (m_lastClick.isValid()) {
            const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            QTest::qWait(int(std::max<qint64>(0, 2 * interval - m_lastClick.elapsed())));
        }
    }

    void movePointer(QPoint at) {
        xcb_test_fake_input(connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_display.root(), int16_t(at.x()),
                            int16_t(at.y()), 0);
        m_display.sync();
    }

    void pressAndRelease() {
        xcb_test_fake_input(connection(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(connection(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        m_display.sync();
        m_lastClick.start();
    }

    // Whether the deepest window under the pointer is this one or inside it, as the server sees it now.
    bool pointerIsOver(xcb_window_t target) {
        xcb_window_t window = m_display.root();
        for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE; ++depth) {
            if (window == target)
                return true;
            const auto pointer = owned(xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), window), nullptr));
            if (!pointer || !pointer->same_screen)
                return false;
            window = pointer->child;
        }
        return false;
    }

    // Windows made by one X client share the bits outside the resource id mask.
    quint32 clientOf(xcb_window_t window) const { return window & ~xcb_get_setup(connection())->resource_id_mask; }

    qint64 processOf(xcb_window_t window) {
        const auto pid = m_display.cardinals(window, m_display.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        return pid && !pid->empty() ? qint64(pid->front()) : -1;
    }

    std::optional<Window> viewable(xcb_window_t window) {
        const auto attributes =
            owned(xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr));
        const auto geometry = owned(xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE || geometry->width == 0 ||
            geometry->height == 0)
            return std::nullopt;
        const auto origin = owned(xcb_translate_coordinates_reply(
            connection(), xcb_translate_coordinates(connection(), window, m_display.root(), 0, 0), nullptr));
        if (!origin)
            return std::nullopt;
        return Window{window, QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)};
    }

    // Calls `step` on every window below `window`, depth first; what it returns for a window is
    // handed to that window's children.
    void visit(xcb_window_t window, bool inherited, const std::function<bool(xcb_window_t, bool)>& step) {
        const auto tree = owned(xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr));
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            visit(children[i], step(children[i], inherited), step);
    }

    platform::CaptureDisplay m_display;
    QElapsedTimer m_lastClick;
};

// trayer from the distribution, docked at the top right of the screen, for as long as the object lives.
class Trayer {
public:
    Trayer() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                   QStringLiteral("right"), QStringLiteral("--widthtype"),
                                                   QStringLiteral("request"), QStringLiteral("--height"),
                                                   QStringLiteral("32")});
        m_process.waitForStarted();
    }
    ~Trayer() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
private:
    ChildProcess m_process;
};

} // namespace vontel::test

// The built program's tray item in a real tray host from the distribution: trayer, a freedesktop
// system tray that embeds its icons over XEmbed. The icon must end up inside the host's window, a
// click on it must open the menu, and the menu's items must do their work.
#include "DesktopClients.h"
#include "TrayDesktop.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

constexpr xcb_keysym_t kUp = 0xff52;
constexpr xcb_keysym_t kReturn = 0xff0d;

class TrayHost : public ::testing::Test {
protected:
    void TearDown() override {
        // The other tests on this display expect no tray host: wait until the tray is free again.
        trayer.reset();
        EXPECT_TRUE(eventually([&] { return desktop.trayOwner() == XCB_WINDOW_NONE; }, 15s));
    }

    // trayer, holding the display's tray as its only host.
    void startTrayer() {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            << "trayer is missing: scripts/setup installs it";
        ASSERT_TRUE(desktop.isValid());
        ASSERT_EQ(desktop.trayOwner(), xcb_window_t(XCB_WINDOW_NONE)) << "another tray host runs on the test display";
        trayer.emplace();
        ASSERT_TRUE(eventually([&] { return desktop.trayOwner() != XCB_WINDOW_NONE; }, 15s)) << "trayer took no tray";
    }

    Desktop desktop;
    std::optional<Trayer> trayer;
};

TEST_F(TrayHost, TheIconSitsInTrayersWindowAndItsMenuOpensTheSettingsAndQuits) {
    ASSERT_NO_FATAL_FAILURE(startTrayer());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    VontelProcess program(home.path());
    program.start();
    ASSERT_TRUE(program.waitReady()) << program.logText().toStdString();
    EXPECT_FALSE(program.logText().contains(QStringLiteral("No system tray")));

    std::optional<Desktop::Window> icon;
    ASSERT_TRUE(eventually([&] { return (icon = desktop.embeddedIcon(program.processId())).has_value(); }, 15s))
        << "the program's icon never appeared inside the tray host's window";
    EXPECT_LE(icon->screenRect.width(), 64);
    EXPECT_LE(icon->screenRect.height(), 64);

    const auto openMenu = [&] { return desktop.openIconMenu(program.processId(), 20s); };
    // The menu is a popup, which the accessibility bus does not list: its items are chosen with the
    // keys, from the bottom (Quit, Settings…).
    XTestKeyboard keyboard;
    ASSERT_TRUE(keyboard.isValid());
    const auto chooseFromBottom = [&](int place) {
        for (int i = 0; i < place; ++i)
            keyboard.tapKeysym({}, kUp);
        keyboard.tapKeysym({}, kReturn);
    };

    const std::optional<Desktop::Window> menu = openMenu();
    ASSERT_TRUE(menu) << "a click on the icon opened no menu";
    chooseFromBottom(2);
    EXPECT_TRUE(eventually([&] { return desktop.windowTitled(program.processId(), QStringLiteral("General")).has_value(); },
                           15s))
        << "the settings window did not open";
    EXPECT_TRUE(eventually([&] { return !desktop.popup(program.processId()); }, 15s))
        << "the menu stayed open after its item ran";

    const std::optional<Desktop::Window> again = openMenu();
    ASSERT_TRUE(again) << "a second click on the icon opened no menu";
    chooseFromBottom(1);
    ASSERT_TRUE(eventually([&] { return !program.isRunning(); }, 15s)) << "Quit left the program running";
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(TrayHost, AnIconAppearsInATrayHostThatStartsAfterTheProgram) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        << "trayer is missing: scripts/setup installs it";
    ASSERT_TRUE(desktop.isValid());
    ASSERT_EQ(desktop.trayOwner(), xcb_window_t(XCB_WINDOW_NONE)) << "another tray host runs on the test display";

    // At login the program may start before the panel.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    VontelProcess program(home.path());
    program.start();
    ASSERT_TRUE(program.waitReady()) << program.logText().toStdString();
    EXPECT_EQ(program.logText().count(QStringLiteral("No system tray")), 1);

    trayer.emplace();
    ASSERT_TRUE(eventually([&] { return desktop.trayOwner() != XCB_WINDOW_NONE; }, 15s)) << "trayer took no tray";
    std::optional<Desktop::Window> icon;
    ASSERT_TRUE(eventually([&] { return (icon = desktop.embeddedIcon(program.processId())).has_value(); }, 15s))
        << "the program's icon never appeared inside the tray host that started after it";
    EXPECT_LE(icon->screenRect.width(), 64);
    EXPECT_EQ(program.logText().count(QStringLiteral("A system tray appeared")), 1);
}

TEST_F(TrayHost, ASecondStartOnTheSameDisplayEndsAndSaysSoLeavingTheFirstsLogsAndIcon) {
    ASSERT_NO_FATAL_FAILURE(startTrayer());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A run before the first, whose log (a crash line in it, say) the first keeps as ".vontel.log.1".
    const QString log = QDir(home.path()).filePath(QStringLiteral(".vontel.log"));
    {
        QFile before(log);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("[2026-01-01T00:00:00Z] the run before the first\n");
    }
    VontelProcess first(home.path());
    first.start();
    ASSERT_TRUE(first.waitReady()) << first.logText().toStdString();
    ASSERT_TRUE(eventually([&] { return desktop.embeddedIcon(first.processId()).has_value(); }, 15s))
        << "the first program's icon never appeared";
    const auto fileBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray firstLog = fileBytes(log);
    const QByteArray previousLog = fileBytes(log + QStringLiteral(".1"));
    ASSERT_TRUE(previousLog.contains("the run before the first"));

    VontelProcess second(home.path());
    second.captureErrorOutput();
    second.start();
    ASSERT_TRUE(eventually([&] { return !second.isRunning(); }, 15s))
        << "a second start went on running beside the first";
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.errorOutput().contains(QStringLiteral("Vontel is already running")))
        << second.errorOutput().toStdString();
    EXPECT_TRUE(second.errorOutput().contains(QString::number(first.processId()))) << second.errorOutput().toStdString();

    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(fileBytes(log).startsWith(firstLog)) << "the second start touched the first's log";
    EXPECT_EQ(fileBytes(log + QStringLiteral(".1")), previousLog) << "the second start rotated the first's log";
    EXPECT_EQ(desktop.processesWithIcons(), QSet<qint64>{first.processId()});
}

} // namespace
} // namespace vontel::test

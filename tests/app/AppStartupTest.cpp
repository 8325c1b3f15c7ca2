/*
 * Checks how the program starts: what it reads from the environment, what a normal start leaves
 * uncreated, how a snapshot run ends, and how Ctrl+Q and clashing shortcuts are handled. Each
 * startup test builds a Fakes, passes its services to an AppStartup and calls start() with an
 * environment of its own, then reads the counters and pointers the fakes recorded. Quitting is
 * only counted, so the test process lives on. The forced appearance and the stored settings are
 * shared by the whole process, and the tests that change them put them back.
 */
#include "app/startup/AppStartup.h"

#include "LogCapture.h"
#include "QStringPrinter.h"
#include "app/FakePopupWindow.h"
#include "app/FakeSettingsWindowController.h"
#include "app/FakeToolPanelModel.h"
#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "kit/settings/KitLabel.h"
#include "menubar/ShortcutRecorder.h"
#include "menubar/ShortcutsPane.h"
#include "platform/Appearance.h"
#include "platform/ShortcutRegistry.h"
#include "state/ShortcutNames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

namespace vontel {
namespace {

// Builds an environment from nothing but the given pairs, so variables of the machine running the
// tests have no effect. An empty value still inserts its variable, which lets a test tell an empty
// one from an absent one.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return env;
}

TEST(SettingsSnapshotRequest, ReadsTheModeFromTheEnvironment) {
    struct Case {
        const char* name;
        QProcessEnvironment env;
        std::optional<QString> folder;
        bool forceDark;
    };
    // The folder is expected as a clean absolute path: "out/shots" joins the working directory to
    // give "/work/dir/out/shots", and "/tmp/shots/" loses its trailing slash. The appearance must
    // be exactly "dark" in lower case, and counts only together with a folder.
    const Case cases[] = {
        {"absent", environment({}), std::nullopt, false},
        {"empty counts as absent", environment({{"VONTEL_SETTINGS_SNAPSHOT", ""}}), std::nullopt, false},
        {"appearance alone is ignored", environment({{"VONTEL_SETTINGS_APPEARANCE", "dark"}}), std::nullopt, false},
        {"relative to the working directory", environment({{"VONTEL_SETTINGS_SNAPSHOT", "out/shots"}}),
         QStringLiteral("/work/dir/out/shots"), false},
        {"absolute stays", environment({{"VONTEL_SETTINGS_SNAPSHOT", "/tmp/shots/"}}), QStringLiteral("/tmp/shots"),
         false},
        {"dark forces dark",
         environment({{"VONTEL_SETTINGS_SNAPSHOT", "s"}, {"VONTEL_SETTINGS_APPEARANCE", "dark"}}),
         QStringLiteral("/work/dir/s"), true},
        {"any capital leaves the system's",
         environment({{"VONTEL_SETTINGS_SNAPSHOT", "s"}, {"VONTEL_SETTINGS_APPEARANCE", "Dark"}}),
         QStringLiteral("/work/dir/s"), false},
        {"light is no force", environment({{"VONTEL_SETTINGS_SNAPSHOT", "s"}, {"VONTEL_SETTINGS_APPEARANCE", "light"}}),
         QStringLiteral("/work/dir/s"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = SettingsSnapshotRequest::fromEnvironment(c.env, QStringLiteral("/work/dir"));
        // Stops the test when just one side has a value, so the folder dereferenced below is there
        // whenever the request is.
        ASSERT_EQ(request.has_value(), c.folder.has_value());
        if (request) {
            EXPECT_EQ(request->folder, *c.folder);
            EXPECT_EQ(request->forceDark, c.forceDark);
        }
    }
}

// Stands in for the outside world and records what the startup does with it. The services capture
// this object's address, so it must be declared before the AppStartup and must not be copied or
// moved afterwards. The two raw pointers own nothing: they stay null until the startup asks for
// the object, and are valid only while its new owner keeps it.
struct Fakes {
    test::FakeSettingsWindowController* settings = nullptr;
    test::FakePopupWindow* window = nullptr;

    AppStartup::Services services() {
        AppStartup::Services f;
        f.quit = [this] { ++quits; };
        f.startUpdates = [this] { ++updateStarts; };
        f.makeToolPanelModel = [](AppState& state) { return std::make_unique<test::FakeToolPanelModel>(state); };
        f.makePopupWindow = [this](AppState&) {
            auto made = std::make_unique<test::FakePopupWindow>();
            // The address is noted before ownership passes to the caller, as it cannot be read
            // from the emptied pointer afterwards.
            window = made.get();
            return made;
        };
        f.makeSettingsController = [this](AppState&) {
            auto made = std::make_unique<test::FakeSettingsWindowController>();
            // Copied when the controller is made, so a test has to set the error before starting.
            made->snapshotError = snapshotError;
            settings = made.get();
            return made;
        };
        return f;
    }
    std::optional<QString> snapshotError;
    int quits = 0;
    int updateStarts = 0;
};

// Runs the event loop until the startup asks to quit; false when it never does.
bool quitsWithin(const Fakes& fakes, std::chrono::milliseconds limit) {
    // A timer looks at the counter every millisecond and ends the loop with 0, while the time
    // limit ends it with 1. A quit counted before the call is found on the first tick. The loop is
    // the context object of both connections, so a limit still pending when the function returns
    // is dropped with it.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fakes.quits > 0)
            loop.exit(0);
    });
    poll.start(1);
    QTimer::singleShot(limit, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

TEST(AppStartup, NormalStartCreatesNothingVisibleAndStaysUp) {
    Fakes fakes;
    AppStartup startup(fakes.services());
    QSignalSpy ready(&startup, &AppStartup::ready);
    // The empty folder variable counts as absent, so this is a normal start, and the "dark" beside
    // it must not force an appearance.
    startup.start(environment({{"VONTEL_SETTINGS_SNAPSHOT", ""}, {"VONTEL_SETTINGS_APPEARANCE", "dark"}}),
                  QStringLiteral("/tmp"));

    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(fakes.updateStarts, 1);
    // Windows come and go while the program stays up, so closing the last one must not end it.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_FALSE(startup.state().hasToolPanelModel());
    EXPECT_EQ(startup.state().popupWindow(), nullptr);
    EXPECT_EQ(startup.state().settingsController(), nullptr);
    EXPECT_FALSE(platform::AppearanceValue::shared().forced().has_value());
    ASSERT_NE(startup.shortcuts(), nullptr);
    // Lets queued work run first; a quit posted by start() would otherwise escape the check that
    // follows.
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.quits, 0);

    // A second launch notification starts nothing again.
    startup.start(environment({{"VONTEL_SETTINGS_SNAPSHOT", "x"}}), QStringLiteral("/tmp"));
    // The second call even asks for a snapshot, which on a first start would end in a quit. The
    // counts stay at 1 and no quit follows, so its environment has no effect.
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(fakes.updateStarts, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.quits, 0);
}

// Success and failure both end in a quit, so an unwritable folder cannot leave the program
// hanging. They differ only in the line that is logged.
TEST(AppStartup, SnapshotModeWritesThePanesAndQuits) {
    struct Case {
        const char* name;
        std::optional<QString> error;
        QStringList logLines;
    };
    const Case cases[] = {
        {"written", std::nullopt, {}},
        {"unwritable folder", QStringLiteral("cannot create the folder"),
         {QStringLiteral("Settings snapshot failed: cannot create the folder")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        Fakes fakes;
        fakes.snapshotError = c.error;
        AppStartup startup(fakes.services());
        startup.start(environment({{"VONTEL_SETTINGS_SNAPSHOT", "shots"}, {"VONTEL_SETTINGS_APPEARANCE", "dark"}}),
                      QStringLiteral("/tmp/w"));
        // Checked before the event loop runs: the dark appearance has to be in force by the time
        // start() returns, ahead of the quit awaited below.
        EXPECT_EQ(platform::AppearanceValue::shared().forced(), platform::Appearance::dark);

        EXPECT_TRUE(quitsWithin(fakes, std::chrono::seconds(5)));
        ASSERT_NE(fakes.settings, nullptr);
        // The relative "shots" is resolved against the "/tmp/w" passed to start(). Comparing the
        // whole list also proves that a snapshot was asked for once.
        EXPECT_EQ(fakes.settings->snapshotFolders, QStringList{QStringLiteral("/tmp/w/shots")});
        // Only lines holding this phrase are compared, so unrelated log output does not matter,
        // and the successful case expects none.
        EXPECT_EQ(log.lines().filter(QStringLiteral("Settings snapshot")), c.logLines);
        EXPECT_EQ(fakes.updateStarts, 0);
        // The forced appearance outlives the AppStartup. Left set, it would break the normal start
        // test, which expects none.
        platform::AppearanceValue::shared().setForced(std::nullopt);
    }
}

TEST(AppStartup, CtrlQOnAnOwnWindowQuits) {
    Fakes fakes;
    AppStartup startup(fakes.services());
    startup.start(environment({}), QStringLiteral("/tmp"));

    QLineEdit field;
    // The key without Ctrl comes first, to show that it still reaches the field as text and does
    // not quit.
    QKeyEvent plainQ(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(&field, &plainQ);
    EXPECT_EQ(field.text(), QStringLiteral("q"));
    QCoreApplication::processEvents();
    EXPECT_EQ(fakes.quits, 0);

    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    // The event goes straight to the field, which needs no window on the screen or focus. The quit
    // is awaited through the event loop, so it may come after sendEvent() returns.
    QApplication::sendEvent(&field, &ctrlQ);
    EXPECT_TRUE(quitsWithin(fakes, std::chrono::seconds(5)));
}

// The settings of an earlier run gave Translate Clipboard the combination Quick Translate has by
// default: one of the two is left without it, and the log and the settings say which.
TEST(AppStartup, ShortcutsThatClashInTheSettingsLeaveOneActionUnassignedAndSaySo) {
    // Starts from empty settings, so the one stored combination is the only departure from the
    // defaults. Both lines must come before the startup, which takes its shortcuts from these
    // settings.
    UserDefaults::open()->clear();
    UserDefaults::open()->setValue(QStringLiteral("shortcuts/translateClipboard"), QStringLiteral("Ctrl+2"));
    test::LogCapture log;
    Fakes fakes;
    AppStartup startup(fakes.services());
    startup.start(environment({}), QStringLiteral("/tmp"));

    platform::ShortcutRegistry& shortcuts = *startup.shortcuts();
    // The stored choice wins over the default: Translate Clipboard keeps Ctrl+2, and Quick
    // Translate, known here as openTranslation, is left with nothing.
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()), platform::Shortcut(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::openTranslation()), std::nullopt);
    // The actions are named as the Shortcuts pane names them.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Shortcut Ctrl+2 is %1's, so %2 is left without a shortcut")
                                         .arg(L(QStringLiteral("menu.translateClipboard")),
                                              L(QStringLiteral("menu.quickTranslate")))))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // Built on the registry the startup filled, so the pane shows the outcome of the clash and not
    // a state of its own.
    menubar::ShortcutsPane pane(&shortcuts);
    for (menubar::ShortcutRecorder* recorder : pane.recorders()) {
        SCOPED_TRACE(recorder->name().id.toStdString());
        const bool lost = recorder->name().id == ShortcutNames::openTranslation().id;
        // Comparing two truth values checks both directions: the recorder that lost its shortcut
        // shows the prompt to record one, and each of the others must not.
        EXPECT_EQ(recorder->caption()->text() == L(QStringLiteral("shortcut.record")), lost);
    }
    // Stored settings outlast this test, so the clash is removed before another one starts.
    UserDefaults::open()->clear();
}

} // namespace
} // namespace vontel

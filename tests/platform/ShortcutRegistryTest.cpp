/*
 * Exercises ShortcutRegistry, which keeps a key combination for each named shortcut in
 * UserDefaults and grabs it through a backend. Tests of the first fixture use a fake backend: they
 * register handlers, change, disable or reset names, then check the backend's grab counts and what
 * a simulated press runs. Settings outlive a registry, so building a second one over them shows
 * what was stored. Handlers do not, so names must be registered again after a restart before
 * anything is grabbed. The last fixture runs the registry on the null backend and reads the log
 * file instead.
 */
#include "LogCapture.h"
#include "core/UserDefaults.h"
#include "core/VontelLog.h"
#include "platform/ShortcutRegistry.h"
#include "platform/fake/FakeShortcutBackend.h"
#include "platform/fake/NullShortcutBackend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using vontel::UserDefaults;
using vontel::VontelLog;
using namespace vontel::platform;

namespace {

const Shortcut kCtrl1(Qt::Key_1, Qt::ControlModifier);
const Shortcut kCtrl2(Qt::Key_2, Qt::ControlModifier);
const Shortcut kCtrlAltK(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
// The id is also the last part of the settings key, as in "shortcuts/alpha". The combination is
// the default, which applies while nothing readable is stored under that key.
const ShortcutName kAlpha{"alpha", kCtrl1};
const ShortcutName kBeta{"beta", kCtrl2};

// The registry owns the fake backend, and `backend` only points at it, so the pointer is good
// until the next restart(). `calls` counts handler runs by id and carries over a restart.
class ShortcutRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing comes before the registry is built, so that no combination left in the settings
        // can take the place of a default.
        UserDefaults::open()->clear();
        restart();
    }
    void TearDown() override { UserDefaults::open()->clear(); }

    // A new registry over the same settings, as after a restart of the program.
    void restart() {
        registry.reset();
        auto fake = std::make_unique<FakeShortcutBackend>();
        // The pointer has to be taken before the move below, which leaves `fake` empty.
        backend = fake.get();
        registry = std::make_unique<ShortcutRegistry>(std::move(fake));
    }
    // The handler outlives this call, so it holds its own copy of the name. It also holds `this`,
    // which works because the registry is a member of the fixture.
    void registerCounting(const ShortcutName& name) { registry->onKeyUp(name, [this, name] { ++calls[name.id]; }); }

    FakeShortcutBackend* backend = nullptr;
    std::unique_ptr<ShortcutRegistry> registry;
    QHash<QString, int> calls;
};

TEST_F(ShortcutRegistryTest, RegisteredNameHoldsItsDefaultAndRunsItsHandler) {
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
    registerCounting(kAlpha);
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
    // press() tells whether the combination was held at that moment: Ctrl+1 is alpha's default,
    // while beta, whose default is Ctrl+2, was never registered.
    EXPECT_TRUE(backend->press(kCtrl1));
    EXPECT_FALSE(backend->press(kCtrl2));
    EXPECT_EQ(calls.value("alpha"), 1);
}

TEST_F(ShortcutRegistryTest, ASecondRegistrationReplacesTheHandler) {
    registerCounting(kAlpha);
    int replaced = 0;
    registry->onKeyUp(kAlpha, [&] { ++replaced; });
    backend->press(kCtrl1);
    EXPECT_EQ(calls.value("alpha"), 0);
    EXPECT_EQ(replaced, 1);
    // Registering again must not add a second grab for the same name.
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
}

TEST_F(ShortcutRegistryTest, ChangedShortcutMovesTheGrabIsAnnouncedAndSurvivesRestart) {
    registerCounting(kAlpha);
    // Attached after the registration, so the one announcement counted below comes from
    // setShortcut().
    QSignalSpy changed(registry.get(), &ShortcutRegistry::shortcutChanged);

    registry->setShortcut(kAlpha, kCtrlAltK);

    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
    EXPECT_EQ(backend->grabCount(kCtrlAltK), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "alpha");
    backend->press(kCtrlAltK);
    EXPECT_EQ(calls.value("alpha"), 1);

    restart();
    registerCounting(kAlpha);
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrlAltK);
    EXPECT_TRUE(backend->isHeld(kCtrlAltK));
    EXPECT_FALSE(backend->isHeld(kCtrl1));
}

TEST_F(ShortcutRegistryTest, ClearedShortcutStaysClearedAfterRestart) {
    registerCounting(kAlpha);
    // A cleared shortcut is stored as a state of its own. If clearing merely removed the setting,
    // the restart below would bring back the default Ctrl+1.
    registry->setShortcut(kAlpha, std::nullopt);
    EXPECT_EQ(registry->shortcut(kAlpha), std::nullopt);
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);

    restart();
    registerCounting(kAlpha);
    EXPECT_EQ(registry->shortcut(kAlpha), std::nullopt);
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
}

TEST_F(ShortcutRegistryTest, ResetBringsBackTheDefaults) {
    registerCounting(kAlpha);
    registerCounting(kBeta);
    registry->setShortcut(kAlpha, kCtrlAltK);
    registry->setShortcut(kBeta, std::nullopt);
    // The two changes above are already announced by now, so the count of 2 at the end is one for
    // each name that reset() changes.
    QSignalSpy changed(registry.get(), &ShortcutRegistry::shortcutChanged);

    registry->reset({kAlpha, kBeta});

    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
    EXPECT_EQ(registry->shortcut(kBeta), kCtrl2);
    EXPECT_EQ(backend->grabCount(kCtrlAltK), 0);
    EXPECT_TRUE(backend->isHeld(kCtrl1));
    EXPECT_TRUE(backend->isHeld(kCtrl2));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ShortcutRegistryTest, DisabledNamesAreNotHeldUntilEnabled) {
    registerCounting(kAlpha);
    registerCounting(kBeta);

    registry->disable({kAlpha, kBeta});
    EXPECT_FALSE(registry->isEnabled(kAlpha));
    EXPECT_FALSE(backend->press(kCtrl1));
    EXPECT_FALSE(backend->press(kCtrl2));
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1) << "disabling keeps the stored shortcut";

    // A shortcut recorded while disabled is held only once enabled again.
    registry->setShortcut(kAlpha, kCtrlAltK);
    EXPECT_EQ(backend->grabCount(kCtrlAltK), 0);

    registry->enable({kAlpha, kBeta});
    EXPECT_TRUE(backend->press(kCtrlAltK));
    EXPECT_TRUE(backend->press(kCtrl2));
    EXPECT_EQ(calls.value("alpha"), 1);
    EXPECT_EQ(calls.value("beta"), 1);
}

TEST_F(ShortcutRegistryTest, NamesStayDisabledUntilEveryDisableIsMatched) {
    registerCounting(kAlpha);
    // One recorder starts before another's stop has run: the late stop must not let the
    // shortcuts fire while the second one records.
    registry->disable({kAlpha});
    registry->disable({kAlpha});
    // Disables are counted: two less one enable leaves one open, so alpha stays off until the next
    // enable brings the count to zero.
    registry->enable({kAlpha});
    EXPECT_FALSE(registry->isEnabled(kAlpha));
    EXPECT_FALSE(backend->press(kCtrl1));

    registry->enable({kAlpha});
    EXPECT_TRUE(registry->isEnabled(kAlpha));
    EXPECT_TRUE(backend->press(kCtrl1));

    // An enable without a disable is no credit for a later disable.
    registry->enable({kAlpha});
    // The extra enable left the count at zero, not at -1, so this single disable is enough to
    // release the grab.
    registry->disable({kAlpha});
    EXPECT_FALSE(backend->press(kCtrl1));
    EXPECT_EQ(calls.value("alpha"), 1);
}

TEST_F(ShortcutRegistryTest, NameDisabledBeforeRegistrationStartsDisabled) {
    // The registry has no handler for alpha yet, but it must remember the disable, so that
    // onKeyUp() below does not grab Ctrl+1.
    registry->disable({kAlpha});
    registerCounting(kAlpha);
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
    registry->enable({kAlpha});
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
}

TEST_F(ShortcutRegistryTest, ACombinationAnotherNameHasIsRefused) {
    vontel::test::LogCapture log;
    registerCounting(kAlpha);
    registerCounting(kBeta);
    QSignalSpy changed(registry.get(), &ShortcutRegistry::shortcutChanged);

    // A refusal returns false and changes nothing: beta keeps Ctrl+2, alpha's grab stays single
    // and no announcement goes out.
    EXPECT_FALSE(registry->setShortcut(kBeta, kCtrl1));
    EXPECT_EQ(registry->shortcut(kBeta), kCtrl2);
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(log.lines(), QStringList{"Shortcut Ctrl+1 refused for beta: alpha has it"});
    ASSERT_TRUE(registry->holderOf(kCtrl1).has_value());
    EXPECT_EQ(registry->holderOf(kCtrl1)->id, "alpha");
    // The second argument is an id to leave out of the search, so a name does not count as in
    // conflict with itself.
    EXPECT_FALSE(registry->holderOf(kCtrl1, "alpha").has_value());

    // Once alpha lets go of it, beta may have it.
    EXPECT_TRUE(registry->setShortcut(kAlpha, std::nullopt));
    EXPECT_TRUE(registry->setShortcut(kBeta, kCtrl1));
    backend->press(kCtrl1);
    EXPECT_EQ(calls.value("alpha"), 0);
    EXPECT_EQ(calls.value("beta"), 1);
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
}

// Settings written by an older version or by hand can give two names one combination: one of them
// keeps it, the other is left without a shortcut, which the log, the settings and the
// announcements all say.
TEST_F(ShortcutRegistryTest, AConflictInTheSettingsLeavesOneNameWithoutAShortcut) {
    struct Case {
        const char* name;
        QHash<QString, QString> stored;
        Shortcut shortcut;
        QString winner;
        QString loser;
    };
    // In the first case beta's stored Ctrl+1 meets alpha's default Ctrl+1. Alpha registers first
    // and still loses, because a recorded combination outranks a default; the order of
    // registration decides only between two recorded ones.
    const Case cases[] = {
        {"a later name's recorded combination wins over a default", {{"beta", "Ctrl+1"}}, kCtrl1, "beta", "alpha"},
        {"an earlier name's recorded combination wins over a default", {{"alpha", "Ctrl+2"}}, kCtrl2, "alpha", "beta"},
        {"of two recorded ones the first registered wins", {{"alpha", "Ctrl+Alt+K"}, {"beta", "Ctrl+Alt+K"}},
         kCtrlAltK, "alpha", "beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty settings and zero counts, and its values are stored before
        // restart(), so that the new registry meets them as it would at program start.
        UserDefaults::open()->clear();
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            UserDefaults::open()->setValue("shortcuts/" + it.key(), it.value());
        calls.clear();
        restart();
        vontel::test::LogCapture log;
        // The log capture and the spy must be in place before the registrations, since that is
        // when the conflict is found, logged and announced.
        QSignalSpy changed(registry.get(), &ShortcutRegistry::shortcutChanged);

        registerCounting(kAlpha);
        registerCounting(kBeta);

        const ShortcutName& winner = c.winner == "alpha" ? kAlpha : kBeta;
        const ShortcutName& loser = c.loser == "alpha" ? kAlpha : kBeta;
        EXPECT_EQ(registry->shortcut(winner), c.shortcut);
        EXPECT_EQ(registry->shortcut(loser), std::nullopt);
        EXPECT_EQ(backend->grabCount(c.shortcut), 1);
        EXPECT_TRUE(backend->press(c.shortcut));
        EXPECT_EQ(calls.value(c.winner), 1);
        EXPECT_EQ(calls.value(c.loser), 0);
        EXPECT_EQ(log.lines(), QStringList{QString("Shortcut %1 is %2's, so %3 is left without a shortcut")
                                               .arg(c.shortcut.displayText(), c.winner, c.loser)});
        // Only the loser is announced: the winner has the combination it was stored with.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), c.loser);

        // Stored so: the next start finds no conflict and says nothing.
        restart();
        vontel::test::LogCapture quiet;
        registerCounting(kAlpha);
        registerCounting(kBeta);
        EXPECT_EQ(registry->shortcut(loser), std::nullopt);
        EXPECT_EQ(registry->shortcut(winner), c.shortcut);
        EXPECT_TRUE(quiet.lines().isEmpty()) << quiet.lines().join('\n').toStdString();
    }
}

TEST_F(ShortcutRegistryTest, ResetToADefaultAnotherNameHasLeavesTheNameWithoutAShortcut) {
    registerCounting(kAlpha);
    registerCounting(kBeta);
    // Alpha has to leave Ctrl+1 first, or the next line would be refused. Afterwards beta has
    // alpha's default.
    ASSERT_TRUE(registry->setShortcut(kAlpha, kCtrlAltK));
    ASSERT_TRUE(registry->setShortcut(kBeta, kCtrl1));
    {
        vontel::test::LogCapture log;
        registry->reset({kAlpha});
        EXPECT_EQ(registry->shortcut(kAlpha), std::nullopt);
        EXPECT_EQ(registry->shortcut(kBeta), kCtrl1);
        EXPECT_EQ(backend->grabCount(kCtrl1), 1);
        // Alpha gives up its recorded combination even though its default is taken, so it ends
        // with none and does not fall back to Ctrl+Alt+K.
        EXPECT_EQ(backend->grabCount(kCtrlAltK), 0);
        EXPECT_EQ(log.lines(), QStringList{"Shortcut Ctrl+1 is beta's, so alpha is left without a shortcut"});
    }

    // Reset together, both have their defaults again.
    registry->reset({kAlpha, kBeta});
    // Alpha is listed first while beta still has Ctrl+1. Beta's combination must therefore count
    // as given up before alpha claims its default, or alpha would end up empty as in the block
    // above.
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
    EXPECT_EQ(registry->shortcut(kBeta), kCtrl2);
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
    EXPECT_EQ(backend->grabCount(kCtrl2), 1);
}

TEST_F(ShortcutRegistryTest, UnreadableStoredValueReadsAsTheDefault) {
    // Text that is no shortcut, a list, a number and a sequence of two combinations. The list and
    // the sequence both begin with Ctrl+1, so reading just their first entry would not give the
    // expected Ctrl+2.
    const QVariant stored[] = {QString("not a shortcut"), QStringList{"Ctrl+1", "Ctrl+2"}, 42,
                               QString("Ctrl+1, Ctrl+2")};
    for (const QVariant& value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        UserDefaults::open()->setValue("shortcuts/beta", value);
        EXPECT_EQ(registry->shortcut(kBeta), kCtrl2);
    }
}

TEST_F(ShortcutRegistryTest, SettingsAreReadAtEveryAccess) {
    // Written straight to the settings after the registry was built, so a value cached inside the
    // registry would show up here as a stale Ctrl+1.
    UserDefaults::open()->setValue("shortcuts/alpha", "Ctrl+Alt+K");
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrlAltK);
    UserDefaults::open()->remove("shortcuts/alpha");
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
}

TEST_F(ShortcutRegistryTest, HandlerMayChangeTheRegistry) {
    registerCounting(kBeta);
    // Runs inside press(), so the grabs change while the backend is still delivering. Alpha is
    // cleared first, because beta would otherwise be refused Ctrl+1.
    registry->onKeyUp(kAlpha, [this] {
        registry->setShortcut(kAlpha, std::nullopt);
        registry->setShortcut(kBeta, kCtrl1);
    });
    EXPECT_TRUE(backend->press(kCtrl1));
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
    EXPECT_EQ(backend->grabCount(kCtrl2), 0);
    EXPECT_EQ(calls.value("beta"), 0) << "the press went to the name that had the combination";
    backend->press(kCtrl1);
    EXPECT_EQ(calls.value("beta"), 1);
}

TEST_F(ShortcutRegistryTest, BoundActionFollowsTheShortcut) {
    QAction action;
    // Binding sets the action's shortcut at once and needs no onKeyUp() handler. Later changes,
    // clearing and reset reach the action too, but changes to beta leave it alone.
    registry->bindAction(&action, kAlpha);
    EXPECT_EQ(action.shortcut(), QKeySequence("Ctrl+1"));
    registry->setShortcut(kAlpha, kCtrlAltK);
    EXPECT_EQ(action.shortcut(), QKeySequence("Ctrl+Alt+K"));
    registry->setShortcut(kBeta, std::nullopt);
    EXPECT_EQ(action.shortcut(), QKeySequence("Ctrl+Alt+K"));
    registry->setShortcut(kAlpha, std::nullopt);
    EXPECT_TRUE(action.shortcut().isEmpty());
    registry->reset({kAlpha});
    EXPECT_EQ(action.shortcut(), QKeySequence("Ctrl+1"));
}

// Sends the log to a file in a temporary directory, where the test can count its lines. The
// directory must be valid before the log is redirected into it.
class WithoutX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        VontelLog::redirectForTesting(dir.filePath("log"));
        UserDefaults::open()->clear();
    }
    void TearDown() override { UserDefaults::open()->clear(); }
    QString log() const {
        QFile f(dir.filePath("log"));
        // A log that cannot be opened reads as empty, so the count of 1 expected below fails
        // rather than passes unnoticed.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

TEST_F(WithoutX11, RegistryStillKeepsShortcutsAndSaysOnceThatNothingIsGlobal) {
    ShortcutRegistry registry; // offscreen: the session decides on the null backend
    registry.onKeyUp(kAlpha, [] {});
    registry.onKeyUp(kBeta, [] {});
    registry.setShortcut(kAlpha, kCtrlAltK);
    registry.disable({kAlpha});
    registry.enable({kAlpha});

    // Two registrations, a change, a disable and an enable have gone by, yet the message may
    // appear just once.
    EXPECT_EQ(log().count("Global shortcuts are unavailable: no X11 display"), 1) << log().toStdString();
    // A second registry reads alpha's combination from the settings, which shows that it was
    // stored although nothing could be grabbed.
    EXPECT_EQ(ShortcutRegistry(std::make_unique<NullShortcutBackend>()).shortcut(kAlpha), kCtrlAltK);
}

} // namespace

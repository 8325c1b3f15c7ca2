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
const ShortcutName kAlpha{"alpha", kCtrl1};
const ShortcutName kBeta{"beta", kCtrl2};

class ShortcutRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaults::open()->clear();
        restart();
    }
    void TearDown() override { UserDefaults::open()->clear(); }

    // A new registry over the same settings, as after a restart of the program.
    void restart() {
        registry.reset();
        auto fake = std::make_unique<FakeShortcutBackend>();
        backend = fake.get();
        registry = std::make_unique<ShortcutRegistry>(std::move(fake));
    }
    void registerCounting(const ShortcutName& name) { registry->onKeyUp(name, [this, name] { ++calls[name.id]; }); }

    FakeShortcutBackend* backend = nullptr;
    std::unique_ptr<ShortcutRegistry> registry;
    QHash<QString, int> calls;
};

TEST_F(ShortcutRegistryTest, RegisteredNameHoldsItsDefaultAndRunsItsHandler) {
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
    registerCounting(kAlpha);
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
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
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
}

TEST_F(ShortcutRegistryTest, ChangedShortcutMovesTheGrabIsAnnouncedAndSurvivesRestart) {
    registerCounting(kAlpha);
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
    registry->enable({kAlpha});
    EXPECT_FALSE(registry->isEnabled(kAlpha));
    EXPECT_FALSE(backend->press(kCtrl1));

    registry->enable({kAlpha});
    EXPECT_TRUE(registry->isEnabled(kAlpha));
    EXPECT_TRUE(backend->press(kCtrl1));

    // An enable without a disable is no credit for a later disable.
    registry->enable({kAlpha});
    registry->disable({kAlpha});
    EXPECT_FALSE(backend->press(kCtrl1));
    EXPECT_EQ(calls.value("alpha"), 1);
}

TEST_F(ShortcutRegistryTest, NameDisabledBeforeRegistrationStartsDisabled) {
    registry->disable({kAlpha});
    registerCounting(kAlpha);
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
    registry->enable({kAlpha});
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
}

TEST_F(ShortcutRegistryTest, SharedCombinationKeepsWorkingWhenOneNameIsCleared) {
    registerCounting(kAlpha);
    registerCounting(kBeta);
    registry->setShortcut(kBeta, kCtrl1);
    EXPECT_EQ(backend->grabCount(kCtrl1), 2);
    EXPECT_EQ(backend->grabCount(kCtrl2), 0);

    backend->press(kCtrl1);
    EXPECT_EQ(calls.value("alpha"), 1);
    EXPECT_EQ(calls.value("beta"), 1);

    registry->setShortcut(kAlpha, std::nullopt);
    EXPECT_EQ(backend->grabCount(kCtrl1), 1);
    EXPECT_TRUE(backend->press(kCtrl1));
    EXPECT_EQ(calls.value("alpha"), 1);
    EXPECT_EQ(calls.value("beta"), 2);
}

TEST_F(ShortcutRegistryTest, UnreadableStoredValueReadsAsTheDefault) {
    const QVariant stored[] = {QString("not a shortcut"), QStringList{"Ctrl+1", "Ctrl+2"}, 42,
                               QString("Ctrl+1, Ctrl+2")};
    for (const QVariant& value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        UserDefaults::open()->setValue("shortcuts/beta", value);
        EXPECT_EQ(registry->shortcut(kBeta), kCtrl2);
    }
}

TEST_F(ShortcutRegistryTest, SettingsAreReadAtEveryAccess) {
    UserDefaults::open()->setValue("shortcuts/alpha", "Ctrl+Alt+K");
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrlAltK);
    UserDefaults::open()->remove("shortcuts/alpha");
    EXPECT_EQ(registry->shortcut(kAlpha), kCtrl1);
}

TEST_F(ShortcutRegistryTest, HandlerMayChangeTheRegistry) {
    registerCounting(kBeta);
    registry->setShortcut(kBeta, kCtrl1);
    registry->onKeyUp(kAlpha, [this] {
        registry->setShortcut(kAlpha, std::nullopt);
        registry->setShortcut(kBeta, std::nullopt);
    });
    backend->press(kCtrl1);
    EXPECT_EQ(calls.value("beta"), 1) << "handlers picked before the first one ran all run";
    EXPECT_EQ(backend->grabCount(kCtrl1), 0);
}

TEST_F(ShortcutRegistryTest, BoundActionFollowsTheShortcut) {
    QAction action;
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

    EXPECT_EQ(log().count("Global shortcuts are unavailable: no X11 display"), 1) << log().toStdString();
    EXPECT_EQ(ShortcutRegistry(std::make_unique<NullShortcutBackend>()).shortcut(kAlpha), kCtrlAltK);
}

} // namespace

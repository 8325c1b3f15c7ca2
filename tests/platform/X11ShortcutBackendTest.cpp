/*
 * Drives the global shortcuts against a real X server. A second X client fakes key presses, the
 * server delivers the grabbed ones to the registry under test, and the handlers count calls per
 * shortcut name. Events arrive through the Qt event loop, so a test has to wait with QTest rather
 * than block. To show that something did not fire, a test calls settle() before it reads the
 * counters.
 */
#include "ServerTimeNow.h"
#include "XTestKeyboard.h"

#include "core/UserDefaults.h"
#include "core/VontelLog.h"
#include "platform/PlatformInfo.h"
#include "platform/ShortcutRegistry.h"
#include "platform/x11/X11ShortcutBackend.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

using vontel::UserDefaults;
using vontel::VontelLog;
using namespace vontel::platform;

namespace {

using Keys = std::initializer_list<xcb_keysym_t>;

// Upper limit for one wait; a wait ends as soon as its condition holds, so only a failing test
// takes this long.
constexpr int kEventWaitMs = 5000;

// Function keys with Ctrl+Shift: nothing on a test desktop uses them, so a press that is not
// grabbed reaches whatever window has focus without doing anything there.
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Keys kCtrlShiftKeys = {XTestKeyboard::kControlL, XTestKeyboard::kShiftL};

// Function keysyms are consecutive, so F5 is 0xffbe + 4 = 0xffc2. Qt's key codes run the same way
// from Qt::Key_F1, and numbering starts at 1 in both helpers.
xcb_keysym_t functionKeysym(int n) { return XTestKeyboard::kF1 + xcb_keysym_t(n - 1); }
Shortcut functionShortcut(int n, Qt::KeyboardModifiers modifiers = kCtrlShift) {
    return Shortcut(Qt::Key(Qt::Key_F1 + n - 1), modifiers);
}

const ShortcutName kMain{"main", functionShortcut(5)};
const ShortcutName kOther{"other", functionShortcut(6)};
// Registered in every test; pressing it after something that must not fire proves that the
// earlier press has been seen (the X server delivers events in order).
const ShortcutName kSentinel{"sentinel", functionShortcut(12)};

class X11ShortcutTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The log is redirected before start(),
    // so messages from registering land in the test's own file, and the settings are cleared first
    // so that a shortcut recorded by an earlier test does not replace a default.
    void SetUp() override {
        ASSERT_TRUE(hasX11Display()) << "needs the X display of scripts/test-session";
        ASSERT_TRUE(keyboard.isValid());
        ASSERT_TRUE(logDir.isValid());
        VontelLog::redirectForTesting(logDir.filePath("log"));
        UserDefaults::open()->clear();
        start();
    }
    // The registry goes before the settings are cleared and while the counters still exist, since
    // its handlers write to them.
    void TearDown() override {
        registry.reset();
        UserDefaults::open()->clear();
    }

    // Also serves as a restart in the middle of a test. The assignment builds the new registry and
    // then destroys the old one, so the names are registered when only the new one is left. The
    // counters are kept across it.
    void start() {
        registry = std::make_unique<ShortcutRegistry>();
        for (const ShortcutName& name : {kMain, kOther, kSentinel})
            registerCounting(name);
    }
    void registerCounting(const ShortcutName& name) { registry->onKeyUp(name, [this, name] { ++calls[name.id]; }); }

    // Works for function keys only: the key is turned back into its number, so Qt::Key_F5 gives 5
    // and then the keysym of F5. The modifiers come from the second argument and not from the
    // shortcut, which lets a test press the right key with the wrong modifiers.
    void tap(const Shortcut& s, Keys modifiers = kCtrlShiftKeys) {
        keyboard.tapKeysym(modifiers, functionKeysym(s.key() - Qt::Key_F1 + 1));
    }
    // Returns once the count is reached or passed, so it cannot reveal an extra call. For an exact
    // count, call settle() and compare afterwards.
    bool waitForCalls(const QString& id, int expected) {
        return QTest::qWaitFor([&] { return calls.value(id) >= expected; }, kEventWaitMs);
    }
    // Everything pressed before has been handled once the sentinel fired.
    void settle() {
        // The sentinel may have fired earlier in the same test, so the wait is for one call more
        // than now.
        const int before = calls.value(kSentinel.id);
        tap(*kSentinel.defaultShortcut);
        ASSERT_TRUE(waitForCalls(kSentinel.id, before + 1));
    }
    QString log() const {
        QFile f(logDir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    XTestKeyboard keyboard;
    QTemporaryDir logDir;
    // The handlers capture the fixture and write to calls, which is declared later and would be
    // destroyed first; TearDown() therefore drops the registry explicitly.
    std::unique_ptr<ShortcutRegistry> registry;
    QHash<QString, int> calls;
};

TEST_F(X11ShortcutTest, SessionWithX11GetsTheX11Backend) {
    EXPECT_NE(dynamic_cast<X11ShortcutBackend*>(ShortcutBackend::create().get()), nullptr);
    EXPECT_FALSE(log().contains("Global shortcuts are unavailable"));
}

TEST_F(X11ShortcutTest, FiresOncePerPressOnRelease) {
    const xcb_keycode_t control = keyboard.keycode(XTestKeyboard::kControlL);
    const xcb_keycode_t shift = keyboard.keycode(XTestKeyboard::kShiftL);
    const xcb_keycode_t f5 = keyboard.keycode(functionKeysym(5));
    keyboard.press(control);
    keyboard.press(shift);
    keyboard.press(f5);
    // The wait runs the event loop, so a handler that fired on key down would have been counted by
    // now.
    QTest::qWait(200);
    EXPECT_EQ(calls.value("main"), 0) << "nothing on key down";
    // The modifiers go first: the release of the key still fires.
    keyboard.release(control);
    keyboard.release(shift);
    keyboard.release(f5);
    ASSERT_TRUE(waitForCalls("main", 1));

    tap(*kMain.defaultShortcut);
    ASSERT_TRUE(waitForCalls("main", 2));
    // The wait above ends at two calls or more; only after settling does the comparison rule out a
    // third.
    settle();
    EXPECT_EQ(calls.value("main"), 2);
    EXPECT_EQ(calls.value("other"), 0);
}

// The handler runs on the release and is told when the key went down, by the server's clock: what the
// shortcut reads is read as it was then.
TEST_F(X11ShortcutTest, TheHandlerIsToldTheServerTimeOfThePress) {
    // The outer optional tells whether the handler ran, the inner one is what pressTime() returned
    // in it.
    std::optional<std::optional<ServerTime>> told;
    registry->onKeyUp(kMain, [&] { told = registry->pressTime(); });
    const xcb_keycode_t control = keyboard.keycode(XTestKeyboard::kControlL);
    const xcb_keycode_t shift = keyboard.keycode(XTestKeyboard::kShiftL);
    const xcb_keycode_t f5 = keyboard.keycode(functionKeysym(5));
    const std::optional<ServerTime> before = vontel::test::serverTimeNow();
    keyboard.press(control);
    keyboard.press(shift);
    keyboard.press(f5);
    // The two waits put the middle reading clearly between press and release. With a press at
    // 1000, the reading falls near 1100 and the release near 1200, so a handler given the release
    // time would exceed it.
    QTest::qWait(100);
    const std::optional<ServerTime> held = vontel::test::serverTimeNow();
    QTest::qWait(100);
    keyboard.release(f5);
    keyboard.release(shift);
    keyboard.release(control);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, kEventWaitMs));
    ASSERT_TRUE(before && held && told->has_value());
    EXPECT_GE(**told, *before);
    EXPECT_LE(**told, *held) << "the press's time, not the release's";
    EXPECT_EQ(registry->pressTime(), std::nullopt) << "outside a handler";
}

TEST_F(X11ShortcutTest, OtherModifiersDoNotFire) {
    // One modifier too few, then one too many: a combination has to match exactly.
    tap(*kMain.defaultShortcut, {XTestKeyboard::kControlL});
    tap(*kMain.defaultShortcut, {XTestKeyboard::kControlL, XTestKeyboard::kShiftL, XTestKeyboard::kAltL});
    settle();
    EXPECT_EQ(calls.value("main"), 0);
}

// An X key grab matches an exact modifier state, and both locks are modifier bits in that state.
// With Num Lock on, Ctrl+Shift+F5 arrives as Ctrl+Shift+Mod2+F5, which a grab for Ctrl+Shift alone
// does not match.
TEST_F(X11ShortcutTest, FiresWithCapsLockAndNumLockOn) {
    struct Lock {
        const char* name;
        std::vector<xcb_keysym_t> keys;
    };
    const Lock locks[] = {{"caps lock", {XTestKeyboard::kCapsLock}},
                          {"num lock", {XTestKeyboard::kNumLock}},
                          {"both", {XTestKeyboard::kCapsLock, XTestKeyboard::kNumLock}}};
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.name);
        for (xcb_keysym_t key : lock.keys) {
            // Tapping a lock key toggles it, so the tap turns the lock on only if it was off
            // before.
            ASSERT_FALSE(keyboard.isLocked(key));
            keyboard.tapKeysym({}, key);
            ASSERT_TRUE(keyboard.isLocked(key));
        }
        const int before = calls.value("main");
        tap(*kMain.defaultShortcut);
        // The result is kept and checked after the locks are switched off again: lock state
        // belongs to the server and would carry over into the next row and later tests.
        const bool fired = waitForCalls("main", before + 1);
        for (xcb_keysym_t key : lock.keys)
            keyboard.tapKeysym({}, key);
        EXPECT_TRUE(fired);
    }
}

TEST_F(X11ShortcutTest, DisabledNamesDoNotFireUntilEnabled) {
    registry->disable({kMain, kOther});
    tap(*kMain.defaultShortcut);
    tap(*kOther.defaultShortcut);
    // The sentinel is not among the disabled names, so it can still prove that both presses were
    // handled.
    settle();
    EXPECT_EQ(calls.value("main"), 0);
    EXPECT_EQ(calls.value("other"), 0);

    registry->enable({kMain, kOther});
    tap(*kMain.defaultShortcut);
    ASSERT_TRUE(waitForCalls("main", 1));
}

TEST_F(X11ShortcutTest, ACombinationPassedToAnotherNameFiresOnlyThere) {
    EXPECT_FALSE(registry->setShortcut(kOther, kMain.defaultShortcut)) << "refused while the main name has it";
    // Clearing the first name frees the combination; only then may the second name take it.
    registry->setShortcut(kMain, std::nullopt);
    ASSERT_TRUE(registry->setShortcut(kOther, kMain.defaultShortcut));
    tap(*kMain.defaultShortcut);
    ASSERT_TRUE(waitForCalls("other", 1));
    settle();
    EXPECT_EQ(calls.value("main"), 0);
}

TEST_F(X11ShortcutTest, CombinationHeldByAnotherClientIsLoggedNotFatal) {
    const Shortcut taken = functionShortcut(7, Qt::ControlModifier | Qt::AltModifier);
    const xcb_keycode_t f7 = keyboard.keycode(functionKeysym(7));
    // The checked request waits for the server's answer, so the rival grab is in place before the
    // registry tries the same combination. Alt is Mod1 here, and a null error means the grab
    // succeeded.
    xcb_generic_error_t* error = xcb_request_check(
        keyboard.connection(), xcb_grab_key_checked(keyboard.connection(), 0, keyboard.root(),
                                                    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, f7, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    registry->setShortcut(kOther, taken);
    EXPECT_TRUE(log().contains("Global shortcut Ctrl+Alt+F7 is already taken by another application"))
        << log().toStdString();
    EXPECT_TRUE(registry->isTakenByOther(kOther));
    EXPECT_FALSE(registry->isTakenByOther(kMain));

    // This press goes to the client that holds the grab, so the count for the other name must stay
    // at zero.
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, functionKeysym(7));
    tap(*kMain.defaultShortcut);
    ASSERT_TRUE(waitForCalls("main", 1)) << "the other shortcuts keep working";
    EXPECT_EQ(calls.value("other"), 0);

    // Releasing needs the same key, window and modifiers as the grab, and the flush sends the
    // request out.
    xcb_ungrab_key(keyboard.connection(), f7, keyboard.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    xcb_flush(keyboard.connection());
}

TEST_F(X11ShortcutTest, HeldPastTheRepeatDelayFiresOnce) {
    const xcb_keycode_t control = keyboard.keycode(XTestKeyboard::kControlL);
    const xcb_keycode_t shift = keyboard.keycode(XTestKeyboard::kShiftL);
    const xcb_keycode_t f5 = keyboard.keycode(functionKeysym(5));
    keyboard.press(control);
    keyboard.press(shift);
    keyboard.press(f5);
    // While a key is held, X reports the repeats as further key events, by default with a release
    // before each press. Since a handler runs on release, each repeat could otherwise count as a
    // new call.
    QTest::qWait(1500); // well past the server's auto-repeat delay
    keyboard.release(f5);
    keyboard.release(shift);
    keyboard.release(control);
    settle();
    EXPECT_EQ(calls.value("main"), 1);
}

TEST_F(X11ShortcutTest, RecordedShortcutsSurviveARestart) {
    registry->setShortcut(kMain, functionShortcut(8));
    // An explicitly cleared shortcut must be remembered as cleared and not fall back to its
    // default after the restart.
    registry->setShortcut(kOther, std::nullopt);
    start();
    tap(functionShortcut(8));
    tap(*kOther.defaultShortcut);
    // The old default is pressed as well, so a count of one shows that F8 replaced F5 and was not
    // added to it.
    tap(*kMain.defaultShortcut);
    settle();
    EXPECT_EQ(calls.value("main"), 1);
    EXPECT_EQ(calls.value("other"), 0);
}

TEST_F(X11ShortcutTest, KeyOfANonLatinLayoutIsGrabbed) {
    // A Cyrillic keymap lists its letters under X's own Cyrillic keysyms, not their Unicode form.
    constexpr xcb_keysym_t kCyrillicZhe = 0x6d6;
    // The letter is put on a key that had nothing on it, so no existing key changes its meaning.
    const xcb_keycode_t spare = keyboard.unusedKeycode();
    if (!spare)
        GTEST_SKIP() << "the keymap has no unused keycode";
    keyboard.setKeysym(spare, kCyrillicZhe);
    start(); // reads the keymap afresh
    const ShortcutName zhe{"zhe", Shortcut(Qt::Key(0x0416), kCtrlShift)};
    registerCounting(zhe);

    keyboard.tap(kCtrlShiftKeys, spare);
    const bool fired = waitForCalls("zhe", 1);
    // The keyboard mapping is shared by the whole server, so the key is emptied before the result
    // is checked.
    keyboard.setKeysym(spare, 0);
    EXPECT_TRUE(fired) << log().toStdString();
}

TEST_F(X11ShortcutTest, GrabsAgainAfterTheKeyboardMappingChanges) {
    int number = 0;
    // Looks from F35 down to F13 for a function key that the keymap lacks; number stays 0 if all
    // of them are present.
    for (int n = 35; n >= 13 && !number; --n) {
        if (keyboard.keycode(functionKeysym(n)) == 0)
            number = n;
    }
    const xcb_keycode_t spare = keyboard.unusedKeycode();
    if (!number || !spare)
        GTEST_SKIP() << "the keymap has no unused function key or keycode";

    // The shortcut is set while no key produces it, so it cannot be grabbed yet; the log line
    // confirms that starting point.
    registry->setShortcut(kOther, functionShortcut(number));
    EXPECT_TRUE(log().contains("has no key on this keyboard")) << log().toStdString();

    keyboard.setKeysym(spare, functionKeysym(number));
    // The new mapping reaches the program asynchronously; keep pressing until it is grabbed.
    const bool fired = QTest::qWaitFor(
        [&] {
            // Each round presses once and waits up to 100 ms. Several presses may count before the
            // loop ends, so the condition is "more than zero" and not exactly one.
            keyboard.tap(kCtrlShiftKeys, spare);
            return QTest::qWaitFor([&] { return calls.value("other") > 0; }, 100);
        },
        kEventWaitMs);
    keyboard.setKeysym(spare, 0);
    EXPECT_TRUE(fired);
}

} // namespace

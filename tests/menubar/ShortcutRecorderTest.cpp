/*
 * Tests the recording of global shortcuts at three levels: the decision on a single key press, one
 * recorder in a small window, and the pane of five recorders, where they can clash. Recording
 * starts from a click on the plate or from startRecording(), while the keys are sent to a
 * neighbouring button or to the pane, so the recorder has to catch them wherever they land.
 * Results are read from the registry as well as from the caption, buttons, note and accessible
 * texts, since these must agree. Beeps are counted instead of sounded, one for each refused
 * attempt.
 */
#include "PaneFixture.h"
#include "QStringPrinter.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsRow.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "menubar/ShortcutRecorder.h"
#include "menubar/ShortcutsPane.h"
#include "menubar/ThemeColor.h"
#include "widgets/theme/Theme.h"
#include "state/ShortcutNames.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace vontel::test {
namespace {

using menubar::RecorderDecision;
using menubar::ShortcutRecorder;
using Action = RecorderDecision::Action;
using platform::Shortcut;

// decide() needs no widget, only the key and its modifiers. A combination needs Ctrl, Alt or Meta;
// Shift is not enough, so Shift+K is refused. Function keys are the exception and are taken alone
// or with Shift.
TEST(RecorderDecision, KeyTable) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        RecorderDecision expected;
    };
    // Takes the modifiers that should be stored, which may differ from those pressed: Ctrl with
    // keypad 5 is expected back as plain Ctrl+5, without the keypad flag.
    const auto record = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return RecorderDecision{Action::record, Shortcut(key, modifiers)};
    };
    // Refusing and ignoring both leave the recording going, but a refusal beeps. Modifiers and
    // lock keys are ignored, or the Ctrl of a Ctrl+K on its way would already beep.
    const RecorderDecision refuse{Action::refuse, std::nullopt};
    const RecorderDecision ignore{Action::ignore, std::nullopt};
    // Escape and Delete have their special meaning only without modifiers: Escape cancels,
    // Shift+Escape is refused and Ctrl+Escape is recorded like any other combination. Shift with a
    // digit arrives as the character it types, here Key_Exclam, and must be refused just like a
    // shifted letter.
    const std::vector<Case> cases = {
        {"bare Shift", Qt::Key_Shift, Qt::ShiftModifier, ignore},
        {"bare Control", Qt::Key_Control, Qt::ControlModifier, ignore},
        {"Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, ignore},
        {"Num Lock", Qt::Key_NumLock, Qt::NoModifier, ignore},
        {"Super", Qt::Key_Super_L, Qt::MetaModifier, ignore},
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, {Action::cancel, std::nullopt}},
        {"Delete clears", Qt::Key_Delete, Qt::NoModifier, {Action::clear, std::nullopt}},
        {"Backspace clears", Qt::Key_Backspace, Qt::NoModifier, {Action::clear, std::nullopt}},
        {"keypad Delete clears: the keypad is no modifier", Qt::Key_Delete, Qt::KeypadModifier,
         {Action::clear, std::nullopt}},
        {"Shift+Escape is refused", Qt::Key_Escape, Qt::ShiftModifier, refuse},
        {"Ctrl+Escape is a combination", Qt::Key_Escape, Qt::ControlModifier, record(Qt::Key_Escape, Qt::ControlModifier)},
        {"Ctrl+Delete is a combination", Qt::Key_Delete, Qt::ControlModifier, record(Qt::Key_Delete, Qt::ControlModifier)},
        {"a letter alone", Qt::Key_K, Qt::NoModifier, refuse},
        {"Shift+letter", Qt::Key_K, Qt::ShiftModifier, refuse},
        {"Shift+digit", Qt::Key_Exclam, Qt::ShiftModifier, refuse},
        {"Space", Qt::Key_Space, Qt::NoModifier, refuse},
        {"Return", Qt::Key_Return, Qt::NoModifier, refuse},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, refuse},
        {"arrow", Qt::Key_Left, Qt::NoModifier, refuse},
        {"Home", Qt::Key_Home, Qt::NoModifier, refuse},
        {"F1 alone", Qt::Key_F1, Qt::NoModifier, record(Qt::Key_F1, Qt::NoModifier)},
        {"F35 alone", Qt::Key_F35, Qt::NoModifier, record(Qt::Key_F35, Qt::NoModifier)},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, record(Qt::Key_F5, Qt::ShiftModifier)},
        {"keypad digit alone", Qt::Key_5, Qt::KeypadModifier, refuse},
        {"Ctrl+keypad digit", Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, record(Qt::Key_5, Qt::ControlModifier)},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier,
         record(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier)},
        {"Alt+T", Qt::Key_T, Qt::AltModifier, record(Qt::Key_T, Qt::AltModifier)},
        {"Meta+1", Qt::Key_1, Qt::MetaModifier, record(Qt::Key_1, Qt::MetaModifier)},
        {"an unknown key with Ctrl", Qt::Key_unknown, Qt::ControlModifier, refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutRecorder::decide(c.key, c.modifiers), c.expected);
    }
}

// One recorder, for checkGrammar, with an ordinary button beside it. The layout makes both
// children of window, which frees them; window itself goes before the base fixture's registry that
// the recorder points to.
class ShortcutRecorderTest : public PaneFixture {
protected:
    ShortcutRecorderTest() {
        window.resize(400, 200);
        auto* layout = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(&shortcuts, ShortcutNames::checkGrammar());
        // Counts refusals in place of the sound.
        recorder->setBeep([this] { ++beeps; });
        other = new QPushButton(QStringLiteral("Other"));
        layout->addWidget(recorder);
        layout->addWidget(other);
        // Empty handlers are enough: the tests ask whether the shortcuts are enabled or held,
        // never what they run.
        for (const platform::ShortcutName& name : ShortcutNames::all())
            shortcuts.onKeyUp(name, [] {});
        window.show();
    }

    // The same click starts a recording or, while one is running, stops it.
    void clickPlate() { QTest::mouseClick(recorder->plate(), Qt::LeftButton); }
    // Goes to the neighbouring button and not to the plate, so a recording is shown to catch keys
    // that are meant for another widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(other, key, modifiers);
    }
    // Not the opposite of noneEnabled(): with some shortcuts on and some off both are false, so a
    // partial switch fails whichever one a test expects.
    bool allEnabled() const {
        for (const platform::ShortcutName& name : ShortcutNames::all()) {
            if (!shortcuts.isEnabled(name))
                return false;
        }
        return true;
    }
    bool noneEnabled() const {
        for (const platform::ShortcutName& name : ShortcutNames::all()) {
            if (shortcuts.isEnabled(name))
                return false;
        }
        return true;
    }

    QWidget window;
    ShortcutRecorder* recorder = nullptr;
    QPushButton* other = nullptr;
    int beeps = 0;
};

// A shortcut that is set can be cleared, and one equal to its default has nothing to reset.
// isVisibleTo() asks about the button within the recorder, whether or not the window is on screen.
TEST_F(ShortcutRecorderTest, ShowsTheDefaultWithClearButtonAndNoReset) {
    EXPECT_EQ(recorder->caption()->text(), Shortcut(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier).displayText());
    EXPECT_EQ(recorder->caption()->color(), kit::VaskColor::sand12());
    EXPECT_TRUE(recorder->clearButton()->isVisibleTo(recorder));
    EXPECT_FALSE(recorder->resetButton()->isVisibleTo(recorder));
}

TEST_F(ShortcutRecorderTest, RecordingStoresACombinationWithTheShortcutsDisabledMeanwhile) {
    clickPlate();
    EXPECT_TRUE(recorder->isRecording());
    // All the shortcuts are off and not just this one, so a combination that another of them holds
    // can be pressed without running its action.
    EXPECT_TRUE(noneEnabled());
    EXPECT_EQ(recorder->caption()->text(), L("shortcut.pressKeys"));
    EXPECT_TRUE(recorder->plate()->isFocused());
    EXPECT_FALSE(recorder->clearButton()->isVisibleTo(recorder));

    // Shift alone is ignored and Shift+K is refused, so the two presses make one beep and the
    // recording goes on.
    press(Qt::Key_Shift, Qt::ShiftModifier);
    press(Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder->isRecording());

    press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    const Shortcut recorded(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(allEnabled());
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), recorded);
    EXPECT_EQ(recorder->caption()->text(), recorded.displayText());
    EXPECT_TRUE(recorder->resetButton()->isVisibleTo(recorder));
    // Stored and shown is not enough: the backend must really hold the new combination once
    // recording is over.
    EXPECT_TRUE(shortcutBackend->isHeld(recorded));

    // Reset brings back the default and hides itself.
    recorder->resetButton()->click();
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), ShortcutNames::checkGrammar().defaultShortcut);
    EXPECT_FALSE(recorder->resetButton()->isVisibleTo(recorder));
}

TEST_F(ShortcutRecorderTest, EscapeCancelsAndDeleteClears) {
    clickPlate();
    press(Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), ShortcutNames::checkGrammar().defaultShortcut);
    EXPECT_EQ(beeps, 0);

    clickPlate();
    press(Qt::Key_Backspace);
    EXPECT_FALSE(recorder->isRecording());
    // Cleared means no shortcut at all, which is stored as such and is not the default. That is
    // why the reset button appears while the clear button goes.
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), std::nullopt);
    EXPECT_EQ(recorder->caption()->text(), L("shortcut.record"));
    // An empty recorder shows its prompt in sand11, a set one its shortcut in sand12.
    EXPECT_EQ(recorder->caption()->color(), kit::VaskColor::sand11());
    EXPECT_FALSE(recorder->clearButton()->isVisibleTo(recorder));
    EXPECT_TRUE(recorder->resetButton()->isVisibleTo(recorder));
    EXPECT_TRUE(allEnabled());
}

TEST_F(ShortcutRecorderTest, WindowShortcutsDoNotRunWhileRecording) {
    int closes = 0;
    int quits = 0;
    auto* close = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_W), &window);
    QObject::connect(close, &QShortcut::activated, [&] { ++closes; });
    auto* quit = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q), &window);
    QObject::connect(quit, &QShortcut::activated, [&] { ++quits; });
    window.activateWindow();
    // A window's shortcuts run only while it is active; without the wait the counters could stay 0
    // for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    press(Qt::Key_W, Qt::ControlModifier);
    // Shows that Ctrl+W does close when nothing is recording, so the unchanged count below means
    // the recorder held it back.
    ASSERT_EQ(closes, 1);

    // Ctrl+W, which applications keep, is refused; Ctrl+Q is recorded. Neither runs meanwhile.
    clickPlate();
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder->isRecording());
    // Still the same recording: the refusal of Ctrl+W did not end it, so no second click is
    // needed.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), Shortcut(Qt::Key_Q, Qt::ControlModifier));
}

TEST_F(ShortcutRecorderTest, AClickElsewhereOrHidingEndsRecordingWithoutStoring) {
    clickPlate();
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    QTest::mouseClick(other, Qt::LeftButton);
    // The click that ends the recording is not swallowed; the button still gets it.
    EXPECT_EQ(otherClicks, 1);
    // After a click elsewhere the recording may end with the next turn of the event loop. Hiding
    // the window, below, has to end it at once, so nothing is processed there.
    QCoreApplication::processEvents();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(allEnabled());

    clickPlate();
    ASSERT_TRUE(recorder->isRecording());
    window.hide();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(allEnabled());
    // Neither ending stored anything, so the default has come through both recordings.
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), ShortcutNames::checkGrammar().defaultShortcut);
}

TEST_F(ShortcutRecorderTest, ACombinationAnotherProgramHoldsIsShownAsTaken) {
    const Shortcut taken(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    // Makes the fake backend behave as if another program had registered this combination.
    shortcutBackend->setTakenByOther(taken);
    // Not yet: the recorder still has its default, which nobody else holds.
    EXPECT_FALSE(recorder->isTakenByOther());
    clickPlate();
    press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    // Stored all the same: the recorder does not refuse it.
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::checkGrammar()), taken);
    EXPECT_TRUE(recorder->isTakenByOther());
    // The conflict is told twice, by the caption's colour and in the plate's accessible
    // description, for those who cannot see the colour.
    EXPECT_EQ(recorder->caption()->color(), menubar::adaptive(widgets::Theme::Red::textLow()));
    EXPECT_EQ(recorder->plate()->accessibleDescription(), L("shortcut.taken"));

    recorder->resetButton()->click();
    // The default is free, so every sign of the conflict has to go with the combination that
    // caused it.
    EXPECT_FALSE(recorder->isTakenByOther());
    EXPECT_EQ(recorder->caption()->color(), kit::VaskColor::sand12());
    EXPECT_TRUE(recorder->plate()->accessibleDescription().isEmpty());
}

// The note on a taken combination goes while it does not apply and comes back with it, however
// quickly the two follow each other, and a pointer moving off the plate in between finds no freed note.
TEST_F(ShortcutRecorderTest, TheTakenNoteGoesAndComesBackWithoutAFreedOne) {
    const Shortcut taken(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    shortcutBackend->setTakenByOther(taken);
    // An ASSERT inside a lambda leaves only the lambda, not the test; the callers therefore check
    // the note themselves afterwards.
    const auto recordTaken = [&] {
        clickPlate();
        press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(recorder->isTakenByOther());
    };
    // Runs the pending deleteLater() calls at a moment the test picks, so a note that was given up
    // is really freed before the next step.
    const auto dropDeferred = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // Asks the plate anew each time instead of keeping a pointer, which could outlive the note.
    // Null means that the plate has none.
    const auto note = [&] { return kit::GlassTooltipEmitter::of(recorder->plate()); };
    // What the plate receives when the pointer moves off it. Sent after the note is freed, it
    // would reach anything that still refers to the old one.
    const auto leavePlate = [&] {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(recorder->plate(), &leave);
    };

    struct Way {
        const char* name;
        std::function<void()> away;
    };
    // Two ways for the note to go: a recording starts, or the combination is cleared. Each turn
    // begins by recording the taken combination, so the second does not depend on how the first
    // ended.
    for (const Way& way : {Way{"recording", [&] { clickPlate(); }},
                           Way{"clearing", [&] { recorder->clearButton()->click(); }}}) {
        SCOPED_TRACE(way.name);
        recordTaken();
        ASSERT_NE(note(), nullptr);
        way.away();
        dropDeferred();
        EXPECT_EQ(note(), nullptr);
        leavePlate();
        // Escape leaves the taken combination stored and the note returns with it. After clearing
        // nothing is stored, so it has to be recorded again.
        if (recorder->isRecording())
            press(Qt::Key_Escape);
        else
            recordTaken();
        ASSERT_NE(note(), nullptr);
        EXPECT_EQ(note()->content().text, L("shortcut.taken"));
    }

    // Away and back before the event loop turns: the note that is shown is one that stays.
    clickPlate();
    press(Qt::Key_Escape);
    // The first note's deferred delete would run only now, after the note has come back. If it
    // took the one now shown, the check below would find none.
    dropDeferred();
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(note()->content().text, L("shortcut.taken"));
}

// The second click must count as the plate's own. Treated as a click elsewhere it would end the
// recording, and then start a new one on reaching the plate.
TEST_F(ShortcutRecorderTest, ClickingThePlateAgainStops) {
    clickPlate();
    clickPlate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(allEnabled());
}

// The pane of the program's five shortcuts, each registered as the application state does.
class ShortcutsPaneTest : public PaneFixture {
protected:
    // The language is set before the pane is made, so the pane is built in it. May be called again
    // within a test: the new pane replaces the old one, on the same registry.
    void open(AppLanguage language) {
        Localization::apply(language);
        for (const platform::ShortcutName& name : ShortcutNames::all())
            shortcuts.onKeyUp(name, [] {});
        pane = std::make_unique<menubar::ShortcutsPane>(&shortcuts);
        // All five recorders share one counter, so a beep from the wrong one shows up too.
        for (ShortcutRecorder* recorder : pane->recorders())
            recorder->setBeep([this] { ++beeps; });
        pane->show();
    }
    // Finds the recorder by its name's id; null if the pane has none for it.
    ShortcutRecorder* recorder(const platform::ShortcutName& name) const {
        for (ShortcutRecorder* r : pane->recorders()) {
            if (r->name().id == name.id)
                return r;
        }
        return nullptr;
    }
    // Climbs from the recorder to the settings row around it and reads the note there. A hidden
    // label counts as no note, even if it still has text; the "(no row)" answer keeps a recorder
    // outside any row from passing as one without a note.
    static QString detailOf(ShortcutRecorder* recorder) {
        for (QWidget* w = recorder; w; w = w->parentWidget()) {
            if (auto* row = qobject_cast<kit::SettingsRow*>(w))
                return row->detailLabel()->isVisibleTo(row) ? row->detailLabel()->text() : QString();
        }
        return QStringLiteral("(no row)");
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(pane.get(), key, modifiers); }

    std::unique_ptr<menubar::ShortcutsPane> pane;
    int beeps = 0;
};

TEST_F(ShortcutsPaneTest, ACombinationAnotherShortcutHasIsRefusedNamingTheAction) {
    struct Case {
        AppLanguage language;
        QString note;
    };
    const Case cases[] = {
        {AppLanguage::en, QStringLiteral("Ctrl+2 is already the shortcut of Quick Translate.")},
        {AppLanguage::zhHans, QStringLiteral("Ctrl+2 已是“快速翻译”的快捷键。")},
        {AppLanguage::zhHant, QStringLiteral("Ctrl+2 已是「快速翻譯」的快速鍵。")},
    };
    const Shortcut ctrl2(Qt::Key_2, Qt::ControlModifier);
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        // The turn before left Ctrl+Alt+K stored for the clipboard shortcut, while the checks
        // below expect its default, Ctrl+1.
        clearUserDefaults();
        open(c.language);
        ShortcutRecorder* clipboard = recorder(ShortcutNames::translateClipboard());
        beeps = 0;

        clipboard->startRecording();
        press(Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(clipboard->isRecording()) << "a refused combination leaves the recording going";
        // The refusal changes neither side: the clipboard keeps Ctrl+1 and Quick Translate keeps
        // Ctrl+2.
        EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()), Shortcut(Qt::Key_1, Qt::ControlModifier));
        EXPECT_EQ(shortcuts.shortcut(ShortcutNames::openTranslation()), ctrl2);
        EXPECT_EQ(detailOf(clipboard), c.note);
        EXPECT_EQ(clipboard->plate()->accessibleDescription(), c.note) << "said where the keyboard is";
        EXPECT_EQ(recorder(ShortcutNames::openTranslation())->caption()->text(), ctrl2.displayText());

        // The note belongs to the recording: Escape ends both.
        press(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_FALSE(clipboard->isRecording());
        EXPECT_EQ(detailOf(clipboard), QString());
        EXPECT_EQ(clipboard->plate()->accessibleDescription(), QString());
        // Refused again, then a combination that is free is stored and the note goes.
        clipboard->startRecording();
        press(Qt::Key_2, Qt::ControlModifier);
        EXPECT_EQ(detailOf(clipboard), c.note);
        // One beep for each of the two refusals; the free combination that follows adds none.
        EXPECT_EQ(beeps, 2);
        press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()),
                  Shortcut(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier));
        EXPECT_EQ(detailOf(clipboard), QString());
        EXPECT_EQ(clipboard->plate()->accessibleDescription(), QString());
        EXPECT_EQ(beeps, 2);
        // Gone before the next turn changes the language and the stored shortcuts, so no old pane
        // is there to follow them.
        pane.reset();
    }
}

// A reset obeys the same rule as a recording: no two shortcuts share a combination. The clipboard
// gives up Ctrl+1, Quick Translate takes it, and the clipboard's reset then finds its default in
// use.
TEST_F(ShortcutsPaneTest, ResetToADefaultAnotherShortcutHasIsRefused) {
    open(AppLanguage::en);
    ShortcutRecorder* clipboard = recorder(ShortcutNames::translateClipboard());
    ShortcutRecorder* quick = recorder(ShortcutNames::openTranslation());
    clipboard->clearButton()->click();
    quick->startRecording();
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(shortcuts.shortcut(ShortcutNames::openTranslation()), Shortcut(Qt::Key_1, Qt::ControlModifier));

    clipboard->resetButton()->click();
    EXPECT_EQ(beeps, 1);
    // Refused, the shortcut stays cleared as it was; the reset does not take the combination away
    // from its new owner.
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()), std::nullopt);
    EXPECT_EQ(clipboard->caption()->text(), L("shortcut.record"));
    EXPECT_EQ(detailOf(clipboard), QStringLiteral("Ctrl+1 is already the shortcut of Quick Translate."));
    EXPECT_EQ(clipboard->plate()->accessibleDescription(), detailOf(clipboard));
    // The settings closed and opened again start without it.
    pane->hide();
    pane->show();
    EXPECT_EQ(detailOf(clipboard), QString());
    EXPECT_EQ(clipboard->plate()->accessibleDescription(), QString());
    clipboard->resetButton()->click();
    // Hiding the pane dropped the note but not the conflict, so another try is refused again, with
    // its own beep and note.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(detailOf(clipboard), QStringLiteral("Ctrl+1 is already the shortcut of Quick Translate."));

    // Once Quick Translate has its own default again, the reset goes through.
    quick->resetButton()->click();
    // Quick Translate's reset gives Ctrl+1 back, and the clipboard's note goes although nobody
    // touched that recorder: it would no longer be true.
    EXPECT_EQ(detailOf(clipboard), QString());
    clipboard->resetButton()->click();
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()), Shortcut(Qt::Key_1, Qt::ControlModifier));
    // Still the two refusals from before; a reset that succeeds is silent.
    EXPECT_EQ(beeps, 2);
}

// Chords that applications keep for their own editing or closing never become a global shortcut:
// taken, they would reach no application again (Ctrl+W would no longer close the settings window).
TEST_F(ShortcutsPaneTest, AChordApplicationsKeepForEditingOrClosingIsRefusedLikeAConflict) {
    struct Case {
        Qt::Key key;
        AppLanguage language;
        QString note;
    };
    // Only the key varies, as each chord is pressed with Ctrl. The English rows cover all six
    // chords, and Ctrl+W stands for the rest in both kinds of Chinese.
    const Case cases[] = {
        {Qt::Key_W, AppLanguage::en, QStringLiteral("Ctrl+W is already the shortcut of Close Window.")},
        {Qt::Key_C, AppLanguage::en, QStringLiteral("Ctrl+C is already the shortcut of Copy.")},
        {Qt::Key_V, AppLanguage::en, QStringLiteral("Ctrl+V is already the shortcut of Paste.")},
        {Qt::Key_X, AppLanguage::en, QStringLiteral("Ctrl+X is already the shortcut of Cut.")},
        {Qt::Key_Z, AppLanguage::en, QStringLiteral("Ctrl+Z is already the shortcut of Undo.")},
        {Qt::Key_A, AppLanguage::en, QStringLiteral("Ctrl+A is already the shortcut of Select All.")},
        {Qt::Key_W, AppLanguage::zhHans, QStringLiteral("Ctrl+W 已是“关闭窗口”的快捷键。")},
        {Qt::Key_W, AppLanguage::zhHant, QStringLiteral("Ctrl+W 已是「關閉視窗」的快速鍵。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        // Each turn ends with Ctrl+Shift and its key stored for the clipboard, so the default
        // Ctrl+1 has to be brought back first.
        clearUserDefaults();
        open(c.language);
        ShortcutRecorder* clipboard = recorder(ShortcutNames::translateClipboard());
        beeps = 0;
        clipboard->startRecording();
        press(c.key, Qt::ControlModifier);
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(clipboard->isRecording());
        EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()), Shortcut(Qt::Key_1, Qt::ControlModifier));
        EXPECT_EQ(detailOf(clipboard), c.note);
        // With Shift the chord is the recorder's to take.
        press(c.key, Qt::ControlModifier | Qt::ShiftModifier);
        // Taken in the same recording that refused the plain chord: Ctrl+W is refused, then
        // Ctrl+Shift+W is stored and ends it.
        EXPECT_FALSE(clipboard->isRecording());
        EXPECT_EQ(shortcuts.shortcut(ShortcutNames::translateClipboard()),
                  Shortcut(c.key, Qt::ControlModifier | Qt::ShiftModifier));
        EXPECT_EQ(detailOf(clipboard), QString());
        pane.reset();
    }
}

// A screen reader tells the five plates, and their clear and reset buttons, apart by the action
// each belongs to; the plate also says the shortcut it shows.
TEST_F(ShortcutsPaneTest, PlatesAndTheirButtonsAreNamedByTheirAction) {
    // Reads the name through the accessibility interface, as a screen reader does. Without an
    // interface the name is empty and the comparisons fail.
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    open(AppLanguage::zhHans);
    ShortcutRecorder* clipboard = recorder(ShortcutNames::translateClipboard());
    EXPECT_EQ(nameOf(clipboard->plate()), QStringLiteral("翻译剪贴板：Ctrl+1"));
    EXPECT_EQ(nameOf(clipboard->clearButton()), QStringLiteral("清除“翻译剪贴板”的快捷键"));
    clipboard->clearButton()->click();
    // With no shortcut left, the part after the action's name becomes the prompt to record one,
    // just as the caption does.
    EXPECT_EQ(nameOf(clipboard->plate()), QStringLiteral("翻译剪贴板：录制快捷键"));
    EXPECT_EQ(nameOf(clipboard->resetButton()), QStringLiteral("将“翻译剪贴板”恢复默认"));
    QSet<QString> names;
    for (ShortcutRecorder* each : pane->recorders()) {
        names << nameOf(each->plate()) << nameOf(each->clearButton()) << nameOf(each->resetButton());
    }
    // Five recorders with a plate and two buttons each make 15. The set keeps equal names once, so
    // two controls that sound alike would lower the count.
    EXPECT_EQ(names.size(), 15) << "each plate and button says whose it is";
    pane.reset();
    open(AppLanguage::en);
    // Only the clipboard shortcut was cleared above; this one still has its default to name.
    EXPECT_EQ(nameOf(recorder(ShortcutNames::checkGrammar())->plate()), QStringLiteral("Check Selected Text: Ctrl+Shift+G"));
    EXPECT_EQ(nameOf(recorder(ShortcutNames::checkGrammar())->clearButton()),
              QStringLiteral("Clear the Shortcut of Check Selected Text"));
}

// Needs no fixture: the registry on a fake backend is made here, ahead of the pane that points to
// it. The order matters beyond looks, as the keyboard tests take recorders().at(1) for
// openTranslation.
TEST(ShortcutsPane, FiveNamesInOrder) {
    platform::ShortcutRegistry registry{std::make_unique<platform::FakeShortcutBackend>()};
    menubar::ShortcutsPane pane(&registry);
    QStringList ids;
    for (ShortcutRecorder* recorder : pane.recorders())
        ids << recorder->name().id;
    EXPECT_EQ(ids, (QStringList{"translateClipboard", "openTranslation", "openGrammar", "translate", "checkGrammar"}));
}

} // namespace
} // namespace vontel::test

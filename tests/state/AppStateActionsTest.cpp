/*
 * Drives AppState through fakes of the clipboard, keyboard, windows, accessibility and secret
 * store, and checks what reaches the panel, the provider and the user. A selection hotkey starts a
 * capture, which copies the selection on the event loop and then opens the panel and starts its
 * tool. Replace goes the other way: the result is put on the clipboard, the panel closes, and a
 * paste follows a delay. Two kinds of time are involved, the fake clock for the paste delay and
 * the real event loop for captures, so a test has to move both. The fakes record calls in lists
 * that are cleared before the step under test.
 */
#include "AppStateFixture.h"

#include "CaptureRuns.h"
#include "core/Localization.h"

#include "LogCapture.h"
#include "state/ShortcutNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QTimer>

#include <functional>

using namespace vontel;
using namespace vontel::test;
using Kind = providers::LLMProviderKind;
using platform::BottomLeftRect;

namespace {

// Where a panel opened from a captured selection is expected. Panels opened without a capture are
// shown with no anchor, which the tests see as nullopt.
const BottomLeftRect kPointerAnchor{639, 488, 2, 24};

// Adds to the shared fixture a configured Gemini provider, a short copy wait, and helpers that
// carry each asynchronous step to its end.
class AppStateActionsTest : public AppStateFixture {
protected:
    AppStateActionsTest() {
        configure(Kind::gemini);
        // The fake application copies at once: only a copy that brings nothing waits this long.
        capture.setCopyWait(std::chrono::milliseconds(200));
    }

    // The focused application is an editor that shows a selection accessibility cannot read, and answers
    // the synthetic copy with it; without text it shows its caret alone.
    void selectInOtherApplication(std::optional<QString> text) {
        // Without this trust the focused element set up below would not be a source to rely on;
        // tests that need another focus replace the element after calling this helper.
        accessibility.trusted = true;
        accessibility.focused = std::make_shared<platform::FakeElementNode>();
        accessibility.focused->editableText = true;
        // "She go home." gives the range 0 to 12. A range of 0 to 0 is a caret without a
        // selection.
        accessibility.focused->selectedRange = text ? platform::TextRange{0, int(text->size())} : platform::TextRange{0, 0};
        // The text is captured by value because the handler runs long after this call has
        // returned. Setting it also drops the handler of an earlier call, so a test can change the
        // selection midway.
        keys.onKey = [this, text](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C && text)
                clipboard.setTextFromOtherApplication(*text);
        };
    }
    // The panel is up (and, when asked, pinned) before the action under test.
    void showPinnedPanel() {
        // togglePin flips the state, so a panel that is already pinned must be left alone.
        if (!state().isPinned())
            state().togglePin();
        state().openTool(ToolPanelMode::grammar);
        // Cleared after openTool, which creates the model and the window if they do not exist yet.
        // What is recorded from here on comes from the action under test.
        panelModel->calls.clear();
        popup->calls.clear();
        popup->shows.clear();
    }
    // The capture runs on the event loop; the program's loop would go on meanwhile.
    void pressSelectionHotkey(ToolPanelMode mode) {
        // The call returns while the capture is still under way, so the result can be checked only
        // after it settles. ASSERT in a helper leaves the helper, not the test: the caller goes on
        // after a failure.
        state().handleSelectionHotkey(mode);
        ASSERT_TRUE(settle(capture));
    }
    // The paste is due after the delay, and it too waits on the event loop.
    void pasteIsDue() {
        // One second is well past the 200 ms paste delay. Moving the clock only starts the paste;
        // the copy that confirms the selection still needs the event loop.
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(settle(capture));
        // The notice may wait for another application's clipboard to be read.
        QCoreApplication::processEvents();
    }
    // The keys are read ahead on a worker thread, and the panel built on the event loop afterwards.
    void readAheadIsDone() {
        QElapsedTimer timer;
        timer.start();
        // The ten seconds are real time and keep a read that hangs from blocking the suite.
        // Running out of them reports nothing here, so the callers check what the read-ahead left
        // behind.
        while (state().isReadingKeysAhead() && !timer.hasExpired(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QStringList sentKeys() const {
        QStringList sent;
        // Gives readable names in the order sent, such as "Ctrl+C", so a test can compare a whole
        // key sequence at once.
        for (const auto& key : keys.sent)
            sent.append(QKeySequence(key.modifiers | key.key).toString());
        return sent;
    }

    // Captures from the start of each test. A test that counts the lines of a single case declares
    // its own.
    LogCapture log;
};

TEST_F(AppStateActionsTest, SelectionHotkeyOpensThePanelAtTheSelectionAndStartsTheTool) {
    struct Case {
        ToolPanelMode mode;
        QStringList panelCalls;
        size_t grammarCalls;
    };
    // The grammar check goes from AppState straight to the provider, so the panel sees just the
    // activation. A translation is submitted through the panel model instead and leaves the
    // grammar provider untouched.
    const std::vector<Case> cases = {
        {ToolPanelMode::grammar, {QStringLiteral("activate(grammar, She go home., clear)")}, 1},
        {ToolPanelMode::translation,
         {QStringLiteral("activate(translation, She go home., clear)"), QStringLiteral("submit")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.mode).toStdString());
        // Both cases share one state and one provider, so the first case's grammar call must not
        // count for the second.
        provider(Kind::gemini).grammarCalls.clear();
        selectInOtherApplication(QStringLiteral("She go home."));
        initialPanelProvider = Kind::gemini;
        pressSelectionHotkey(c.mode);
        EXPECT_EQ(panelModel->calls, c.panelCalls);
        // back() on an empty list is undefined, hence the ASSERT in front of it.
        ASSERT_FALSE(popup->shows.empty());
        EXPECT_EQ(popup->shows.back(), kPointerAnchor);
        EXPECT_EQ(provider(Kind::gemini).grammarCalls.size(), c.grammarCalls);
        panelModel->calls.clear();
    }
    EXPECT_EQ(state().originalText(), QString()) << "the translation's activation cleared the grammar tool";
}

// A shortcut that asks for an answer tells the panel before the text is read, so that what showing
// the answer takes (the code highlighter, let go of once the last panel closed) gets ready while
// the selection is read and the answer comes.
TEST_F(AppStateActionsTest, AShortcutThatAsksForAnAnswerReadiesThePanelFirst) {
    // The cases need different waits: a selection ends with the capture, the clipboard's text is
    // delivered by the event loop.
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"translate the selection", [this] { state().handleSelectionHotkey(ToolPanelMode::translation); }},
        {"check the selection's grammar", [this] { state().handleSelectionHotkey(ToolPanelMode::grammar); }},
        {"translate the clipboard", [this] { state().handleTranslateClipboardShortcut(); }},
    };
    // Selection and clipboard hold the same text because the three shortcuts do not read the same
    // source.
    selectInOtherApplication(QStringLiteral("She go home."));
    clipboard.setTextFromOtherApplication(QStringLiteral("She go home."));
    // Opening and dismissing once leaves a hidden window behind, so that there is one to be told
    // about the coming answer.
    state().openTool(ToolPanelMode::translation);
    state().dismissPopup();
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops what the dismissal at the end of the previous case recorded.
        popup->calls.clear();
        c.press();
        ASSERT_TRUE(settle(capture));
        QCoreApplication::processEvents();
        ASSERT_GE(popup->calls.size(), 2);
        // First in the list means before the window is shown; the count below rules out a second
        // notice once the text has arrived.
        EXPECT_EQ(popup->calls.front(), QStringLiteral("expectAnswer"));
        EXPECT_EQ(popup->calls.count(QStringLiteral("expectAnswer")), 1);
        EXPECT_TRUE(popup->calls.contains(QStringLiteral("show"))) << popup->calls.join(u' ').toStdString();
        state().dismissPopup();
    }
}

TEST_F(AppStateActionsTest, TheFirstPanelIsPreparedAheadOnlyWhileTheKeysCanBeReadWithoutAPrompt) {
    // The locked store has to come first. Both rounds use the same state, and a panel prepared in
    // the unlocked round would still be there when the locked one expects none.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked store" : "unlocked store");
        secrets->locked = locked;
        secrets->calls.clear();
        AppState& s = state();
        s.prepareFirstPanel();
        readAheadIsDone();
        if (locked) {
            // Not even a query may reach a locked store, since that could bring up its prompt.
            EXPECT_TRUE(secrets->calls.isEmpty()) << secrets->calls.join(u' ').toStdString();
            EXPECT_FALSE(s.hasToolPanelModel());
            EXPECT_EQ(s.popupWindow(), nullptr);
            continue;
        }
        EXPECT_FALSE(secrets->calls.isEmpty());
        ASSERT_TRUE(s.hasToolPanelModel());
        ASSERT_NE(popup, nullptr);
        // Prepared means built but not shown: one call, and the window stays invisible.
        EXPECT_EQ(popup->calls, QStringList{QStringLiteral("prepare")});
        EXPECT_FALSE(popup->visible);

        // The first press reads no key and shows the prepared window.
        secrets->calls.clear();
        // The pointer is kept to prove that the press shows this very window instead of having a
        // second one made.
        FakePopupWindow* prepared = popup;
        s.openTool(ToolPanelMode::translation);
        // The keys came with the read-ahead, so opening the tool has nothing left to ask the
        // store.
        EXPECT_TRUE(secrets->calls.isEmpty()) << secrets->calls.join(u' ').toStdString();
        EXPECT_EQ(popup, prepared);
        EXPECT_TRUE(popup->visible);
    }
}

TEST_F(AppStateActionsTest, AShortcutPressedDuringAnyWaitIsHandledAtOnce) {
    // Each wait on another process: a slow secret service while the keys are read ahead, a slow
    // application while the selection is copied and while Replace checks it is still selected.
    // The press opens the translation tool there and then, not once the wait is over.
    const platform::Shortcut openTranslation = *ShortcutNames::openTranslation().defaultShortcut;
    // A copy the test moved away from never reaches the next test's clipboard.
    QObject copies;
    const auto slowCopy = [this, &copies](const QString& text) {
        primarySelection.owner = platform::WindowId{11}; // with its selection
        // Takes over from the handler of selectInOtherApplication, so the copy that follows is
        // answered late instead of at once.
        keys.onKey = [this, &copies, text](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C)
                QTimer::singleShot(400, &copies, [this, text] { clipboard.setTextFromOtherApplication(text); });
        };
    };
    struct Case {
        const char* name;
        std::function<void()> startWaiting;
        // Asked right after the wait begins and again after the press, so it has to answer without
        // turning the event loop.
        std::function<bool()> stillWaiting;
        // The press abandons a capture: the user has moved on, and the clipboard is theirs again.
        bool pressEndsTheWait = false;
    };
    // The Replace case has to stay last: the checks after the loop expect its Ctrl+V to be the
    // last key sent.
    const std::vector<Case> cases = {
        {"the keys read ahead",
         [&] {
             // Each answer of the store takes 200 ms, long enough for the press to fall inside the
             // read.
             secrets->answerDelay = std::chrono::milliseconds(200);
             state().prepareFirstPanel();
         },
         [&] { return state().isReadingKeysAhead(); }},
        {"the capture's copy",
         [&] {
             // Set by our own side, as the content a capture has to put back. It is compared again
             // once the press has abandoned the capture.
             clipboard.setText(QStringLiteral("the user's clipboard"));
             slowCopy(QStringLiteral("She go home."));
             state().handleSelectionHotkey(ToolPanelMode::grammar);
         },
         [&] { return capture.isRunning(); }, true},
        {"the copy that checks the selection before Replace pastes",
         [&] {
             selectInOtherApplication(QStringLiteral("She go home."));
             // This first capture is answered at once and gives Replace a selection to go back to.
             // Only then is the slow copy installed, so that the confirming copy is the one that
             // waits.
             pressSelectionHotkey(ToolPanelMode::grammar);
             slowCopy(QStringLiteral("She go home."));
             state().replaceSelection(QStringLiteral("She goes home."));
             // Exactly the paste delay: the confirming copy goes out and its answer is 400 ms
             // away.
             clock.advance(AppState::kPasteDelay);
         },
         [&] { return capture.isRunning(); }},
    };
    // The fixture's 200 ms would give up before the copy that takes 400 ms arrives, so the
    // capture's regular wait is put back.
    capture.setCopyWait(SelectionCapture::kCopyWait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with the panel closed, so that a visible panel further down is the work
        // of the press.
        state().dismissPopup();
        c.startWaiting();
        // Still waiting once the call is back: the wait did not hold the main thread to its end.
        ASSERT_TRUE(c.stillWaiting());

        // No events are processed between the press and the checks after it, so whatever they find
        // was done inside the press itself.
        EXPECT_TRUE(shortcutBackend->press(openTranslation));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->visible);
        EXPECT_EQ(panelModel->calls.back(), QStringLiteral("activate(translation, , clear)"));
        if (c.pressEndsTheWait) {
            // An abandoned capture must stop at once and hand back the clipboard it had borrowed,
            // not when its copy finally arrives.
            EXPECT_FALSE(c.stillWaiting());
            EXPECT_EQ(clipboard.text(), QStringLiteral("the user's clipboard"));
        } else {
            // The read-ahead and the Replace go on: opening another tool does not call them off.
            EXPECT_TRUE(c.stillWaiting()) << "handled only once the wait was over";
        }

        // Lets the wait run out before the next case starts. For the cases without a read-ahead it
        // returns straight away.
        readAheadIsDone();
        ASSERT_TRUE(settle(capture));
        // Later cases open panels as well and must not be slowed by the first case's store.
        secrets->answerDelay = std::chrono::milliseconds(0);
    }
    // The capture the user moved away from opened nothing; the paste went ahead.
    EXPECT_EQ(panelModel->calls.back(), QStringLiteral("activate(translation, , clear)"));
    // The press did not cancel the Replace: its copy confirmed the selection and the paste
    // followed.
    EXPECT_EQ(sentKeys().back(), QStringLiteral("Ctrl+V"));
}

// The fixture has set up Gemini too, so two providers could answer. The check must go to the one
// the panel has chosen.
TEST_F(AppStateActionsTest, GrammarHotkeyUsesThePanelsProvider) {
    configure(Kind::deepseek);
    initialPanelProvider = Kind::deepseek;
    selectInOtherApplication(QStringLiteral("She go home."));
    pressSelectionHotkey(ToolPanelMode::grammar);
    EXPECT_EQ(provider(Kind::deepseek).grammarCalls.size(), 1u);
    EXPECT_TRUE(provider(Kind::gemini).grammarCalls.empty());
}

TEST_F(AppStateActionsTest, NothingSelectedShowsNothing) {
    selectInOtherApplication(std::nullopt);
    pressSelectionHotkey(ToolPanelMode::grammar);
    // The window is made on first use, so a null pointer shows that none was even created, let
    // alone shown.
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(panelModel, nullptr);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("No text selected, aborting")));
}

// A password field gives nothing, not even its mask; the shortcut says why, in each interface language.
TEST_F(AppStateActionsTest, APasswordFieldGivesNothingAndTheShortcutSaysWhy) {
    struct Language {
        AppLanguage language;
        const char* notice;
    };
    const Language languages[] = {
        {AppLanguage::en, "Nothing is taken from a password field."},
        {AppLanguage::zhHans, "不会从密码框中读取任何内容。"},
        {AppLanguage::zhHant, "不會從密碼欄位中讀取任何內容。"},
    };
    // One state serves the three languages, so the notice has to be looked up when it is given and
    // not kept from the first round.
    for (const Language& l : languages) {
        SCOPED_TRACE(rawValue(l.language).toStdString());
        Localization::apply(l.language);
        // Leaves a handler that would answer a copy with the password. A copy key sent by mistake
        // would therefore bring text and open a panel.
        selectInOtherApplication(QStringLiteral("hunter2"));
        accessibility.trusted = true;
        // Replaces the editor that the helper has just set up; its range and editable flag would
        // otherwise remain.
        accessibility.focused = std::make_shared<platform::FakeElementNode>();
        accessibility.focused->password = true;
        // What accessibility offers as the selected text is the mask. It must not be taken for a
        // selection either.
        accessibility.focused->selectedText = QStringLiteral("\u25cf\u25cf\u25cf\u25cf\u25cf\u25cf\u25cf");
        keys.sent.clear();
        notices.clear();

        pressSelectionHotkey(ToolPanelMode::translation);
        // Holds through all three rounds, as nothing in this test opens a panel.
        EXPECT_EQ(popup, nullptr);
        EXPECT_TRUE(keys.sent.empty()) << "no copy key";
        // Exactly one notice, in the language applied at the top of the round.
        EXPECT_EQ(notices, QStringList{QString::fromUtf8(l.notice)});
    }
    // The language is set through a static call and is not part of the fixture, so it has to be
    // put back for the tests that follow.
    Localization::apply(AppLanguage::en);
}

TEST_F(AppStateActionsTest, SpacesOnlyOpenThePanelWithoutACheck) {
    selectInOtherApplication(QStringLiteral("   "));
    pressSelectionHotkey(ToolPanelMode::grammar);
    // The gap holds four blanks: the one after the comma and the three that were selected. The
    // text reaches the panel untrimmed.
    EXPECT_EQ(panelModel->calls, QStringList{QStringLiteral("activate(grammar,    , clear)")});
    EXPECT_TRUE(popup->visible);
    // Blank text counts as a selection, so the panel opens, but there is nothing worth sending to
    // a provider.
    EXPECT_TRUE(provider(Kind::gemini).grammarCalls.empty());
    EXPECT_FALSE(state().isLoading());
}

TEST_F(AppStateActionsTest, APinnedVisiblePanelIsUpdatedInPlace) {
    showPinnedPanel();
    selectInOtherApplication(QStringLiteral("New text"));
    pressSelectionHotkey(ToolPanelMode::grammar);
    // A pinned panel that is visible keeps its place: new content arrives without another show,
    // which would move it to the selection.
    EXPECT_TRUE(popup->shows.empty());
    EXPECT_EQ(panelModel->calls, QStringList{QStringLiteral("activate(grammar, New text, clear)")});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Pinned: updating content in place")));
    // Updating in place still starts the check for the new text.
    EXPECT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);

    // Pinned but closed: shown again at the selection.
    state().dismissPopup();
    pressSelectionHotkey(ToolPanelMode::grammar);
    // Pinning protects a panel from moving only while it is open. After a dismissal the next
    // capture shows it at the selection again.
    ASSERT_EQ(popup->shows.size(), 1u);
    EXPECT_EQ(popup->shows[0], kPointerAnchor);
}

TEST_F(AppStateActionsTest, ClipboardShortcutTranslatesTheClipboardOrOpensTheEmptyTool) {
    struct Case {
        const char* name;
        // nullopt leaves the clipboard empty, which is a different case from text made of blanks.
        std::optional<QString> clipboardText;
        bool pinnedAndVisible;
        QStringList panelCalls;
        bool shown;
        // The clipboard's owner does not hand its text over: the empty tool opens, and the user is told why.
        bool ownerSilent = false;
    };
    // Blanks count as no text, yet real text keeps its own: " Hallo\n" is passed on unchanged. The
    // pinned case comes last because nothing in the loop unpins the panel again.
    const std::vector<Case> cases = {
        {"no text", std::nullopt, false, {QStringLiteral("activate(translation, , clear)")}, true},
        {"an owner that does not answer", QStringLiteral("Hallo"), false,
         {QStringLiteral("activate(translation, , clear)")}, true, true},
        {"blanks", QStringLiteral(" \n\t\n"), false, {QStringLiteral("activate(translation, , clear)")}, true},
        {"text",
         QStringLiteral(" Hallo\n"),
         false,
         {QStringLiteral("activate(translation,  Hallo\n, clear)"), QStringLiteral("submit")},
         true},
        {"text, pinned panel",
         QStringLiteral("Hallo"),
         true,
         {QStringLiteral("activate(translation, Hallo, clear)"), QStringLiteral("submit")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pinnedAndVisible) {
            showPinnedPanel();
        } else if (popup) {
            // Set on the fake directly: dismissPopup would add a call of its own to the panel
            // model's list.
            popup->visible = false;
            popup->shows.clear();
        }
        if (panelModel)
            panelModel->calls.clear();
        // Wipes the previous case's text, so that the case without any starts from an empty
        // clipboard.
        clipboard.clear();
        if (c.clipboardText)
            clipboard.setTextFromOtherApplication(*c.clipboardText);
        clipboard.synchronize();
        clipboard.ownerSilent = c.ownerSilent;
        notices.clear();
        // Counted after the setup, so the difference belongs to the shortcut alone.
        const int reads = clipboard.reads;
        state().handleTranslateClipboardShortcut();
        // Another application may take its time to hand a large text over: not on the spot.
        EXPECT_EQ(clipboard.reads, reads + 1) << "the clipboard was read holding the event loop";
        // The text is delivered by the event loop, so the panel can be checked only after this.
        QCoreApplication::processEvents();
        EXPECT_EQ(panelModel->calls, c.panelCalls);
        // Silence is told apart from an empty clipboard: both open the empty tool, but only the
        // owner that does not answer brings a notice.
        EXPECT_EQ(notices, c.ownerSilent ? QStringList{L(QStringLiteral("popup.clipboardUnreadable"))} : QStringList());
        EXPECT_EQ(popup->shows.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // There is no selection to open at, so the window is shown without an anchor.
            EXPECT_EQ(popup->shows[0], std::nullopt);
        }
    }
}

TEST_F(AppStateActionsTest, OpenToolSwitchesToolsWithEmptyInputAndSubmitsNothing) {
    // The unpinned panel is shown for each open, even when it is already up; the pinned one
    // further down just changes its tool.
    state().openTool(ToolPanelMode::translation);
    state().openTool(ToolPanelMode::grammar);
    EXPECT_EQ(panelModel->calls, (QStringList{QStringLiteral("activate(translation, , clear)"),
                                              QStringLiteral("activate(grammar, , clear)")}));
    EXPECT_EQ(popup->shows.size(), 2u);
    EXPECT_EQ(popup->shows[0], std::nullopt);

    showPinnedPanel();
    state().openTool(ToolPanelMode::translation);
    EXPECT_TRUE(popup->shows.empty());
}

TEST_F(AppStateActionsTest, DismissClosesStopsTheTranslationAndCancelsTheCheckKeepingResults) {
    // Leaves one finished result and one history entry before the second check, which is the one
    // that gets cancelled.
    state().startGrammarCheck(QStringLiteral("first"), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("First.")));
    state().openTool(ToolPanelMode::grammar);
    state().setOriginalText(QStringLiteral("first"));
    state().startGrammarCheck(QStringLiteral("second"), Kind::gemini);
    panelModel->calls.clear();

    state().dismissPopup();
    EXPECT_FALSE(popup->visible);
    // "keep" is the point here: closing stops a running translation without wiping the text it has
    // already produced.
    EXPECT_EQ(panelModel->calls, QStringList{QStringLiteral("cancelTranslation(keep)")});
    EXPECT_FALSE(state().isLoading());
    // Index 1 is the second check. Its answer arrives after the cancellation, as a reply already
    // on its way would.
    provider(Kind::gemini).answerGrammar(1, result(QStringLiteral("Second.")));
    EXPECT_FALSE(state().correctionResult()) << "the cancelled check published nothing";
    // The one entry is from the first check; the late answer added none.
    EXPECT_EQ(state().history().size(), 1);
}

// The panel closed while the capture that would fill it still waits (the user holds the shortcut's keys):
// the capture ends with it, sends no copy key once the keys are up, and opens nothing.
TEST_F(AppStateActionsTest, ClosingThePanelEndsTheCaptureStillWaiting) {
    // Starts with a visible panel and cleared records, so any show, key or check found at the end
    // comes from the capture.
    showPinnedPanel();
    selectInOtherApplication(QStringLiteral("She go home."));
    // A copy sent while the shortcut's own modifiers are down would reach the application as
    // another combination, so the capture waits for them to be released.
    keys.modifiersHeld = true;
    state().handleSelectionHotkey(ToolPanelMode::grammar);
    // The condition is never met, so this just runs the event loop for 100 ms and gives the
    // capture time to reach its wait.
    turnUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_TRUE(capture.isRunning());

    state().dismissPopup();
    EXPECT_FALSE(capture.isRunning());
    keys.modifiersHeld = false;
    // Time in which a capture that had survived the dismissal would notice the released keys and
    // send its copy.
    turnUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(keys.sent.empty()) << sentKeys().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(popup->visible);
    EXPECT_TRUE(popup->shows.empty());
    EXPECT_TRUE(provider(Kind::gemini).grammarCalls.empty());
}

TEST_F(AppStateActionsTest, PinAndLayoutTogglesReachAnExistingWindowOnly) {
    // With no window yet, the toggle changes the state alone. The panel opened further down is
    // therefore pinned from the start.
    state().togglePin();
    EXPECT_TRUE(state().isPinned());
    EXPECT_EQ(popup, nullptr) << "toggling never creates the window";
    state().toggleWideLayout();
    EXPECT_EQ(popup, nullptr);

    state().openTool(ToolPanelMode::grammar);
    popup->calls.clear();
    // The panel is pinned at this point, so the first toggle unpins it and installs the monitor
    // that closes it on a click outside; the second pins it again and removes the monitor.
    state().togglePin();
    state().togglePin();
    state().toggleWideLayout();
    EXPECT_EQ(popup->calls, (QStringList{QStringLiteral("installClickMonitor"), QStringLiteral("removeClickMonitor"),
                                         QStringLiteral("applyLayoutWidth")}));
    // Toggled twice, once without a window and once with one, so the layout is back where it
    // began. Both toggles counted.
    EXPECT_FALSE(state().isWideLayout());
}

TEST_F(AppStateActionsTest, CopyPutsTheCorrectedTextOnTheClipboard) {
    // There is no result yet. Copy must then leave the user's clipboard as it is, without even
    // emptying it, which the count of clear calls confirms.
    clipboard.setText(QStringLiteral("before"));
    state().copyCorrectedText();
    EXPECT_EQ(clipboard.text(), QStringLiteral("before"));
    EXPECT_EQ(clipboard.clearCalls, 0);

    // The answer is given by hand, with 0 as the index of the provider's first grammar call.
    state().startGrammarCheck(QStringLiteral("She go home."), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("She goes home.")));
    state().copyCorrectedText();
    EXPECT_EQ(clipboard.text(), QStringLiteral("She goes home."));
}

// A keeper takes an emptied clipboard over with what it kept: the result set over an emptied clipboard
// would be lost to it, and the paste would be skipped.
TEST_F(AppStateActionsTest, CopyAndReplaceLeaveTheResultOnTheClipboardBesideAKeeper) {
    clipboard.keeper = QStringLiteral("kept earlier");
    state().startGrammarCheck(QStringLiteral("She go home."), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("She goes home.")));
    state().copyCorrectedText();
    // Gives the keeper its chance to take the clipboard over before the content is checked.
    QCoreApplication::processEvents();
    // The text alone would not do: ownership shows that the result is still offered by us and was
    // not handed back by someone else.
    EXPECT_TRUE(clipboard.ownsContent());
    EXPECT_EQ(clipboard.text(), QStringLiteral("She goes home."));

    selectInOtherApplication(QStringLiteral("She go home."));
    pressSelectionHotkey(ToolPanelMode::grammar);
    // What the clipboard holds is ours again (an earlier Copy): only that can be emptied.
    clipboard.setText(QStringLiteral("an earlier result"));
    // Drops the hotkey's own Ctrl+C, so the one expected below is the copy that Replace sends to
    // confirm the selection.
    keys.sent.clear();
    state().replaceSelection(QStringLiteral("She goes home."));
    pasteIsDue();
    EXPECT_EQ(sentKeys(), QStringList({QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+V")}));
    EXPECT_TRUE(clipboard.ownsContent());
    EXPECT_EQ(clipboard.text(), QStringLiteral("She goes home."));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppStateActionsTest, ReplacePastesIntoTheCapturedWindowAfterTheDelay) {
    selectInOtherApplication(QStringLiteral("She go home."));
    pressSelectionHotkey(ToolPanelMode::grammar);
    keys.sent.clear();
    // Another window is in front when Replace is asked for, so the paste has to bring back the
    // window of the capture first.
    windows.active = platform::WindowId{99};

    // An empty result schedules no paste and keeps the panel open. Going on would overwrite the
    // selection with nothing.
    state().replaceSelection(QString());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(popup->visible);

    state().replaceSelection(QStringLiteral("She goes home."));
    // The clipboard is set and the panel closed at once, before the delay starts to run.
    EXPECT_EQ(clipboard.text(), QStringLiteral("She goes home."));
    EXPECT_FALSE(popup->visible);
    // One step short of the delay and then the last one: 199 + 1 = 200 ms marks the exact moment
    // the keys may go out.
    clock.advance(std::chrono::milliseconds(199));
    EXPECT_TRUE(keys.sent.empty());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(settle(capture));
    // A copy confirms that the captured text is still selected, then the paste.
    EXPECT_EQ(sentKeys(), QStringList({QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+V")}));
    ASSERT_FALSE(windows.activations.empty());
    // 11 is the window the selection was captured in, not 99, which was in front when Replace was
    // asked for.
    EXPECT_EQ(windows.activations.back(), platform::WindowId{11});
    EXPECT_EQ(clipboard.text(), QStringLiteral("She goes home.")) << "the clipboard keeps the replacement";
    EXPECT_TRUE(notices.isEmpty());
}

// Each case captures "She go home." in window 11, changes something, asks for the Replace and
// expects no paste key, one notice and one matching log line. The notice has two parts, the reason
// and where the result is now, and the second must agree with what the clipboard really holds.
TEST_F(AppStateActionsTest, AReplaceThatCannotPasteTellsTheUserWhyAndWhetherTheResultIsOnTheClipboard) {
    const QString corrected = QStringLiteral("She goes home.");
    struct Case {
        const char* name;
        // Runs after the capture and before the Replace. Some cases change the state right away,
        // others install a key handler that acts during the confirming copy.
        std::function<void()> meanwhile;
        QString result;
        const char* notice;
        // Whether the clipboard holds the result afterwards, which the notice must say.
        bool onClipboard;
        // The paste's log line that gives the same reason as the notice.
        const char* logged;
        bool panelShown = false;
        // A key pressed once the Replace is asked for, before its paste starts.
        bool keyAfterReplace = false;
    };
    // Three cases share this reason: the selection cleared, another text selected, and another
    // text whose copy holds on to the clipboard for a while.
    const char* const kNoLongerSelected = "Paste skipped: the captured text is no longer selected";
    // Limits the extra capture to one. That capture sends a Ctrl+C of its own, which reaches the
    // same handler and would otherwise ask for another.
    bool captureAsked = false;
    // Owns the delayed press, so that a timer still pending when the test ends is dropped with it.
    QObject context;
    const std::vector<Case> cases = {
        {"the window is gone",
         [&] {
             // With no window left that can be activated, the way back to window 11 fails.
             windows.activatable.clear();
             windows.active = platform::WindowId{99};
         },
         corrected, "popup.notReplacedWindowGone", true,
         "Paste skipped: the window of the captured selection could not be made active again"},
        {"the selection was cleared", [&] { selectInOtherApplication(std::nullopt); }, corrected,
         "popup.notReplacedSelectionChanged", true, kNoLongerSelected},
        {"another text was selected", [&] { selectInOtherApplication(QStringLiteral("She")); }, corrected,
         "popup.notReplacedSelectionChanged", true, kNoLongerSelected},
        {"another text was selected, its copy outranking our first claims",
         [&] {
             keys.onKey = [this](Qt::KeyboardModifiers, Qt::Key key) {
                 if (key == Qt::Key_C) {
                     clipboard.setTextFromOtherApplication(QStringLiteral("She"));
                     // The fake refuses the first three attempts to take the clipboard back. The
                     // result is still expected there afterwards, so the claim has to be repeated.
                     clipboard.refusedClaims = 3;
                 }
             };
         },
         corrected, "popup.notReplacedSelectionChanged", true, kNoLongerSelected},
        {"the check's copy kept the clipboard",
         [&] {
             // The copied text equals the captured one, so the selection itself is confirmed. What
             // fails is putting the result back: 1000 refusals outlast the attempts, and a paste
             // now would insert the old text.
             keys.onKey = [this](Qt::KeyboardModifiers, Qt::Key key) {
                 if (key == Qt::Key_C) {
                     clipboard.setTextFromOtherApplication(QStringLiteral("She go home."));
                     clipboard.refusedClaims = 1000;
                 }
             };
         },
         corrected, "popup.notReplacedClipboardKept", false,
         "Paste skipped: the clipboard could not be taken back after the check"},
        {"another application set the clipboard before the check",
         [&] { clipboard.setTextFromOtherApplication(QStringLiteral("newer")); }, corrected,
         "popup.notReplacedClipboardTaken", false, "Paste skipped: another application set the clipboard before the check"},
        // The shortcut pressed again once the check's copy has gone out: the result goes back, and the
        // capture's own copy then takes the clipboard.
        {"a capture asked for after the check's copy",
         [&] {
             // Captures by reference, unlike its neighbours, because it has to change
             // captureAsked. The handler is removed again before the case ends.
             keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key key) {
                 if (key != Qt::Key_C)
                     return;
                 clipboard.setTextFromOtherApplication(QStringLiteral("She go home."));
                 if (!captureAsked) {
                     captureAsked = true;
                     // Queued instead of called, so the press comes through the event loop once
                     // the key handler has returned and not from within the copy itself.
                     QTimer::singleShot(0, &context,
                                        [this] { state().handleSelectionHotkey(ToolPanelMode::translation); });
                 }
             };
         },
         corrected, "popup.notReplacedCaptureRunning", false, "Paste cancelled after the check's copy", true},
        {"a terminal, the result of two lines",
         [&] {
             // Gives the captured window a terminal's class. In a shell a pasted line break runs
             // the line before it, so a result of two lines is held back and stays on the
             // clipboard.
             windows.classes.insert(11, {QStringLiteral("lxterminal"), QStringLiteral("Lxterminal")});
             accessibility.trusted = false;
         },
         QStringLiteral("She goes home.\nShe goes home."), "popup.notReplacedTerminal", true,
         "Paste skipped: a terminal would run the line breaks"},
        {"the panel opened by its shortcut, the focus on a page tab",
         [&] {
             // Opening the tool drops the captured window as the target, so the paste would go to
             // whatever has the focus, and that is made a page tab here.
             state().openTool(ToolPanelMode::grammar);
             accessibility.trusted = true;
             accessibility.focused = std::make_shared<platform::FakeElementNode>();
             accessibility.focused->tabOrMenu = true;
         },
         corrected, "popup.notReplacedNoTextField", true, "Paste skipped: the focus is on a tab or a menu"},
        {"the focus now on a password field",
         [&] {
             // The selection came from an editor, but the focus has moved since. The check
             // therefore has to look at the focus at paste time.
             accessibility.trusted = true;
             accessibility.focused = std::make_shared<platform::FakeElementNode>();
             accessibility.focused->password = true;
         },
         corrected, "popup.notReplacedPasswordField", true, "Paste skipped: the focus is on a password field"},
        {"a key held down through the paste", [&] { keys.user.down = true; }, corrected,
         "popup.notReplacedKeysPressed", true, "Paste skipped: a key stayed down"},
        {"a key pressed right after the Replace", [] {}, corrected, "popup.notReplacedKeysPressed", true,
         "Paste skipped: a key was pressed after the Replace", false, true},
        {"another capture still running, which copies a new selection",
         [&] {
             // The capture is started and not settled, so Replace meets it under way. It then
             // finishes as usual: its copy takes the clipboard, and its translation leaves the
             // panel open.
             selectInOtherApplication(QStringLiteral("new"));
             state().handleSelectionHotkey(ToolPanelMode::translation);
         },
         corrected, "popup.notReplacedCaptureRunning", false, "Paste skipped: a capture or another paste is still running",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case changed in the windows and the focus; the state and its
        // panel are carried over.
        windows.activatable = {11};
        windows.active = platform::WindowId{11};
        windows.classes.clear();
        accessibility.trusted = false;
        accessibility.focused.reset();
        selectInOtherApplication(QStringLiteral("She go home."));
        pressSelectionHotkey(ToolPanelMode::grammar);
        capture.setCopyWait(std::chrono::milliseconds(200));
        c.meanwhile();
        // Cleared after the change, since some changes press a hotkey themselves. What is recorded
        // from here on belongs to the Replace.
        keys.sent.clear();
        notices.clear();
        captureAsked = false;
        // One per case, so that the count of exactly one matching line is not disturbed by earlier
        // cases.
        test::LogCapture log;

        state().replaceSelection(c.result);
        // The clock has not moved yet, so this key falls between the Replace and its paste, when
        // the user may already be typing elsewhere.
        if (c.keyAfterReplace)
            ++keys.user.presses;
        pasteIsDue();
        // Some refusals come only after repeated attempts. This waits up to five seconds of real
        // time and ends with the first notice.
        turnUntil([&] { return !notices.isEmpty(); }, std::chrono::seconds(5));
        ASSERT_TRUE(settle(capture));
        // The handler and the pressed keys would otherwise reach into the next case, whose setup
        // does not touch keys.user.
        keys.onKey = nullptr;
        keys.user = {};
        clipboard.refusedClaims = 0;
        // Neither the usual paste nor the one terminals use may have gone out.
        EXPECT_FALSE(sentKeys().contains(QStringLiteral("Ctrl+V")));
        EXPECT_FALSE(sentKeys().contains(QStringLiteral("Ctrl+Shift+V")));
        // Both are needed: the same text owned by another application is not our result, and
        // content of ours may be something else.
        const bool onClipboard = clipboard.ownsContent() && clipboard.text() == c.result;
        EXPECT_EQ(onClipboard, c.onClipboard);
        // Chosen from what the clipboard holds, not from the table, so a notice that contradicts
        // the clipboard fails even when the case's own expectation is wrong.
        const QString whereTheResultIs =
            L(onClipboard ? QStringLiteral("popup.resultOnClipboard") : QStringLiteral("popup.resultNotOnClipboard"));
        EXPECT_EQ(notices, QStringList{L(QString::fromLatin1(c.notice), whereTheResultIs)});
        // The log gives the same reason, and says where the result is as the notice does.
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.filter(QString::fromLatin1(c.logged)).size() == 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Replace notice: ") + QString::fromLatin1(c.notice) +
                                   (onClipboard ? QStringLiteral("; the result is on the clipboard")
                                                : QStringLiteral("; the result is not on the clipboard"))))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(popup->visible, c.panelShown) << "the panel closed with the press, as after a paste";
        // Two cases leave the panel open; closing it lets the next one start alike.
        state().dismissPopup();
    }
    // Each message in each interface language, whole.
    struct Language {
        AppLanguage language;
        const char* changedOnClipboard;
        const char* keptNotOnClipboard;
    };
    const Language languages[] = {
        {AppLanguage::en, "Not replaced: the text is no longer selected. The result is on the clipboard.",
         "Not replaced: the application that was asked to copy the selection kept the clipboard. The result is not "
         "on the clipboard."},
        {AppLanguage::zhHans, "未替换：原文本已不再处于选中状态。结果已在剪贴板中。",
         "未替换：被要求复制所选文本的应用程序占用了剪贴板。结果不在剪贴板中。"},
        {AppLanguage::zhHant, "未取代：原文字已不再處於選取狀態。結果已在剪貼簿中。",
         "未取代：被要求複製所選文字的應用程式佔用了剪貼簿。結果不在剪貼簿中。"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(rawValue(l.language).toStdString());
        Localization::apply(l.language);
        // The sentence about the clipboard is passed in as an argument, so two lookups make one
        // message.
        EXPECT_EQ(L(QStringLiteral("popup.notReplacedSelectionChanged"), L(QStringLiteral("popup.resultOnClipboard"))),
                  QString::fromUtf8(l.changedOnClipboard));
        EXPECT_EQ(L(QStringLiteral("popup.notReplacedClipboardKept"), L(QStringLiteral("popup.resultNotOnClipboard"))),
                  QString::fromUtf8(l.keptNotOnClipboard));
        // These are checked for shape, not wording. A message that still starts with "popup." is
        // the bare key, and one that does not end with the marker has lost the place where the
        // clipboard sentence goes.
        for (const char* key : {"popup.notReplacedWindowGone", "popup.notReplacedTerminal",
                                "popup.notReplacedCaptureRunning", "popup.notReplacedTerminalSelection",
                                "popup.notReplacedPasswordField", "popup.replaceUnconfirmed",
                                "popup.notReplacedClipboardTaken", "popup.notReplacedKeysPressed",
                                "popup.notReplacedNoTextOnClipboard"}) {
            const QString message = L(QString::fromLatin1(key), QStringLiteral("<where>"));
            EXPECT_FALSE(message.startsWith(QStringLiteral("popup."))) << key;
            EXPECT_TRUE(message.endsWith(QStringLiteral("<where>"))) << key;
        }
    }
    Localization::apply(AppLanguage::en);
}

TEST_F(AppStateActionsTest, APanelOpenedWithoutACapturePastesIntoTheFrontmostWindow) {
    const platform::WindowId frontmost{99};
    // Window 99 could be activated, so an empty list of activations below means that none was
    // asked for.
    windows.activatable.insert(frontmost.value);
    // An editor of its own, which is no terminal.
    windows.processIds.insert(frontmost.value, 4343);
    proc.addProcess(4343, {QStringLiteral("/dev/null")});
    selectInOtherApplication(QStringLiteral("She go home."));
    // Makes a finished history entry for the third case. It is copied, so it stays valid whatever
    // the history does later.
    state().startGrammarCheck(QStringLiteral("old"), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("Old.")));
    const HistoryEntry entry = state().history()[0];

    struct Case {
        const char* name;
        std::function<void()> openPanel;
    };
    const std::vector<Case> cases = {
        {"clipboard shortcut", [&] { state().handleTranslateClipboardShortcut(); }},
        {"tool shortcut", [&] { state().openTool(ToolPanelMode::grammar); }},
        {"history entry", [&] { state().openHistory(entry); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a capture in window 11, so that there is an old target which the
        // newly opened panel must forget.
        windows.active = platform::WindowId{11};
        pressSelectionHotkey(ToolPanelMode::grammar);
        state().dismissPopup();
        c.openPanel();
        // Changed after the panel has opened: the target is the window in front when the paste
        // happens, not when the panel appeared.
        windows.active = frontmost;
        windows.activations.clear();
        keys.sent.clear();

        state().replaceSelection(QStringLiteral("She goes home."));
        pasteIsDue();
        EXPECT_TRUE(windows.activations.empty()) << "the window of an earlier capture was brought back";
        // No Ctrl+C comes first. Without a capture there is no selected text to confirm.
        EXPECT_EQ(sentKeys(), QStringList{QStringLiteral("Ctrl+V")});
        EXPECT_EQ(windows.active, frontmost);
    }
}

TEST_F(AppStateActionsTest, ACaptureThatFindsNothingLeavesThePanelsPasteTargetAlone) {
    selectInOtherApplication(QStringLiteral("She go home."));
    // Makes window 11 the target of the open panel.
    pressSelectionHotkey(ToolPanelMode::grammar);
    windows.activatable.insert(99);
    // The next capture runs in window 99, which could be activated, so it would be a valid target
    // if the empty capture were allowed to set one.
    windows.active = platform::WindowId{99};
    selectInOtherApplication(std::nullopt);
    pressSelectionHotkey(ToolPanelMode::grammar); // nothing selected there: the panel stays as it was
    windows.activations.clear();

    state().replaceSelection(QStringLiteral("She goes home."));
    pasteIsDue();
    ASSERT_EQ(windows.activations.size(), 1u);
    // The panel still shows the text from window 11, so its result has to go back there.
    EXPECT_EQ(windows.activations[0], platform::WindowId{11});
}

TEST_F(AppStateActionsTest, OpeningAGrammarEntryShowsItsResultAndCancelsTheRunningCheck) {
    state().startGrammarCheck(QStringLiteral("old"), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("Old.")));
    // The refinement updates the entry made by the check, so the entry copied below holds the note
    // and "Old!" instead of "Old.".
    state().refineGrammar(QStringLiteral("note"));
    provider(Kind::gemini).answerGrammar(1, result(QStringLiteral("Old!")));
    const HistoryEntry entry = state().history()[0];
    // The third grammar call, index 2. It is still unanswered when the entry is opened, and its
    // answer would replace the entry's result on screen.
    state().startGrammarCheck(QStringLiteral("running"), Kind::gemini);

    state().openHistory(entry);
    EXPECT_TRUE(provider(Kind::gemini).grammarCalls[2].pending.isCancelled());
    EXPECT_EQ(panelModel->calls, QStringList{QStringLiteral("activate(grammar, old, clear)")});
    // The opened entry becomes the active one, which ties later refinements to it.
    EXPECT_EQ(state().activeHistoryID(), entry.id);
    EXPECT_EQ(state().originalText(), QStringLiteral("old"));
    EXPECT_EQ(state().contextNotes(), QStringList{QStringLiteral("note")});
    EXPECT_EQ(state().correctionResult(), result(QStringLiteral("Old!")));
    EXPECT_FALSE(state().isLoading());
    // Nothing of the cancelled check may remain: neither its loading state nor a message that it
    // was called off.
    EXPECT_FALSE(state().errorMessage());
    ASSERT_EQ(popup->shows.size(), 1u);
    EXPECT_EQ(popup->shows[0], std::nullopt);
}

TEST_F(AppStateActionsTest, OpeningATranslationEntryRestoresItInThePanel) {
    // Without an id to continue, a new entry is recorded and its id returned, which the restore
    // call below must carry.
    const auto id = state().recordHistory(std::nullopt, QStringLiteral("Hallo"), {QStringLiteral("kurz")},
                                          HistoryEntry::Translation{QStringLiteral("你好")});
    state().openHistory(state().history()[0]);
    // The order matters: the activation clears the panel, so restoring the notes and the
    // translation has to come after it.
    EXPECT_EQ(panelModel->calls,
              (QStringList{QStringLiteral("activate(translation, Hallo, clear)"),
                           QStringLiteral("restoreTranslation(Hallo, [kurz], %1, 你好)").arg(id->toString(QUuid::WithoutBraces))}));
    EXPECT_TRUE(popup->visible);
}

TEST_F(AppStateActionsTest, ClearingTheHistoryMakesTheNextRefinementANewEntry) {
    state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
    provider(Kind::gemini).answerGrammar(0, result(QStringLiteral("Text.")));
    // Copied before the history is cleared, as the entry it comes from is gone afterwards.
    const QUuid first = state().history()[0].id;
    state().clearHistory();
    EXPECT_TRUE(state().history().isEmpty());
    // An active id left behind would point the next refinement at an entry that no longer exists.
    EXPECT_EQ(state().activeHistoryID(), std::nullopt);
    // Clearing the history leaves the text and the result in the panel, so there is still
    // something to refine.
    state().refineGrammar(QStringLiteral("shorter"));
    provider(Kind::gemini).answerGrammar(1, result(QStringLiteral("Short.")));
    ASSERT_EQ(state().history().size(), 1);
    // A new id with the old original text: the refinement starts an entry of its own instead of
    // bringing the cleared one back.
    EXPECT_NE(state().history()[0].id, first);
    EXPECT_EQ(state().history()[0].originalText, QStringLiteral("text"));
}

TEST_F(AppStateActionsTest, SettingsWindowIsCreatedOnceAndShownOrSnapshotted) {
    state().openSettings();
    // Kept to show that the second call reuses this controller and just shows another pane.
    AbstractSettingsWindowController* first = state().settingsController();
    state().openSettings(QStringLiteral("provider"));
    EXPECT_EQ(state().settingsController(), first);
    // nullopt is the first call, which named no pane and leaves the choice to the window.
    EXPECT_EQ(settingsWindow->shownPanes, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("provider")}));

    // The fake answers with this error, which must reach the caller's callback unchanged.
    settingsWindow->snapshotError = QStringLiteral("folder not writable");
    std::optional<QString> reported;
    state().snapshotSettings(QStringLiteral("/tmp/out"), [&](const std::optional<QString>& error) { reported = error; });
    EXPECT_EQ(settingsWindow->snapshotFolders, QStringList{QStringLiteral("/tmp/out")});
    EXPECT_EQ(reported, QStringLiteral("folder not writable"));
}

// A backend that also records the order in which combinations are grabbed.
class RecordingShortcutBackend : public platform::FakeShortcutBackend {
public:
    void grab(const platform::Shortcut& shortcut) override {
        // Recorded before it is passed on. The base class still has to get the shortcut, or
        // press() would not find it later.
        grabbed.append(shortcut.portableText());
        FakeShortcutBackend::grab(shortcut);
    }
    QStringList grabbed;
};

// Builds AppState by hand instead of using the fixture, because what it checks happens during and
// just after construction and again after destruction.
TEST(AppStateStartTest, RegistersTheFiveShortcutsInOrderAndAsksForTrustOnlyWhenUntrusted) {
    for (bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "untrusted");
        // The registry takes ownership; the plain pointer stays usable until the registry goes at
        // the end of the round.
        auto* backend = new RecordingShortcutBackend;
        platform::ShortcutRegistry registry{std::unique_ptr<platform::ShortcutBackend>(backend)};
        platform::FakeAccessibility accessibility;
        accessibility.trusted = trusted;
        platform::FakeWindowManager windows;
        platform::FakeScreenInfo screens;
        // Holds references to the three fakes above. They are declared before it and so are
        // destroyed after it.
        AccessibilityReaderClient service{accessibility, windows, screens};
        platform::FakeClipboard clipboard;

        FakePopupWindow* popup = nullptr;
        AppState::Services services;
        QTemporaryDir dir;
        // Called by AppState when it wants its settings. The folder is captured by reference and
        // declared before the state, so it outlives it.
        services.openSettings = [&] {
            return std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        };
        services.shortcuts = &registry;
        services.accessibility = &service;
        services.clipboard = &clipboard;
        services.makeToolPanelModel = [](AppState& s) { return std::make_unique<FakeToolPanelModel>(s); };
        // The window belongs to the state; the pointer kept on the side is not used after the
        // state is reset.
        services.makePopupWindow = [&](AppState&) {
            auto made = std::make_unique<FakePopupWindow>();
            popup = made.get();
            return made;
        };
        // Held by pointer so that it can be destroyed in the middle of the round while the
        // registry and its backend live on.
        auto state = std::make_unique<AppState>(services);
        // The trust is read off the main thread; the request follows its answer.
        QCoreApplication::processEvents();

        // Built from the shortcut list itself, so it is the order that is tested, whatever the
        // default combinations are.
        QStringList expected;
        for (const auto& name : ShortcutNames::all())
            expected.append(name.defaultShortcut->portableText());
        EXPECT_EQ(backend->grabbed, expected);
        // Asking again when trust is already given would bother the user for nothing.
        EXPECT_EQ(accessibility.enableCalls, trusted ? 0 : 1);

        // Command-2 opens the translation tool; once the state is gone a press does nothing.
        EXPECT_TRUE(backend->press(*ShortcutNames::openTranslation().defaultShortcut));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->visible);
        // The registry still holds the grabbed shortcuts, so the press that follows reaches a
        // handler whose state is gone. It must not call into the destroyed object.
        state.reset();
        backend->press(*ShortcutNames::openGrammar().defaultShortcut);
    }
}

} // namespace

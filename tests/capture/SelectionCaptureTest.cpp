#include "capture/SelectionCapture.h"

#include "CaptureRuns.h"
#include "FakeCaptureDesktop.h"
#include "LogCapture.h"
#include "ProcFolder.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeKeyInjector.h"
#include "platform/fake/FakePrimarySelection.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeWindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;

namespace {

constexpr WindowId kEditor{11};
constexpr WindowId kOther{22};

// The reason a paste gave for its end: the line before the one naming its outcome, which comes last.
QString reasonBeforeTheOutcome(const test::LogCapture& log) {
    const QStringList lines = log.lines();
    if (lines.size() < 2 || !lines.back().startsWith(QStringLiteral("Paste outcome: ")))
        return QStringLiteral("(no outcome logged last)");
    return lines[lines.size() - 2];
}

class SelectionCaptureTest : public ::testing::Test, protected test::FakeCaptureDesktop {
protected:
    SelectionCaptureTest() {
        screens.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
        screens.pointer = {640, 500};
        windows.active = kEditor;
        windows.activatable = {kEditor.value, kOther.value};
        windows.processIds.insert(kEditor.value, 4242);
        windows.processIds.insert(kOther.value, 4343);
        // Processes that hold no terminal.
        proc.addProcess(4242, {QStringLiteral("/dev/null")});
        proc.addProcess(4343, {QStringLiteral("/dev/null")});
        // The fake application copies at once: only a copy that brings nothing waits this long.
        capture.setCopyWait(std::chrono::milliseconds(200));
    }

    // The target application's answer to a synthetic copy.
    void copyGives(std::optional<QString> text) {
        keys.onKey = [this, text](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C && text)
                clipboard.setTextFromOtherApplication(*text);
        };
    }
    void focus(std::optional<QString> selected) {
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedText = std::move(selected);
    }
    // An editor whose selection accessibility shows and cannot read: where a copy key goes.
    void editorHoldingASelection() {
        accessibility.trusted = true;
        focus(std::nullopt);
        accessibility.focused->editableText = true;
        accessibility.focused->selectedRange = TextRange{0, 5};
    }

    // Where a Replace pastes, each with a paste of its own: an editor whose selection accessibility shows
    // (Ctrl+V), an xterm pasting its selection (Shift+Insert), and a terminal whose selection is checked
    // by its copy key (Ctrl+Shift+V); "brave" selected in each.
    enum class Target { editor, xterm, copyCheckedTerminal };
    void selectIn(Target target) {
        windows.classes.clear();
        windows.active = kEditor;
        windows.onActivate = nullptr;
        primary.owner.reset();
        keys.onKey = nullptr;
        switch (target) {
        case Target::xterm:
            accessibility.trusted = false;
            accessibility.focused.reset();
            windows.classes.insert(kEditor.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
            primary.owner = kEditor;
            primary.text = QStringLiteral("brave");
            return;
        case Target::copyCheckedTerminal:
            accessibility.trusted = true;
            focus(std::nullopt);
            accessibility.focused->terminal = true;
            windows.classes.insert(kEditor.value, {QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce4-terminal")});
            keys.onKey = [this](Qt::KeyboardModifiers, Qt::Key key) {
                if (key == Qt::Key_C)
                    clipboard.setTextFromOtherApplication(QStringLiteral("brave"), kEditor.value);
            };
            return;
        case Target::editor:
            accessibility.trusted = true;
            focus(QStringLiteral("brave"));
            accessibility.focused->selectedRange = TextRange{6, 11};
            accessibility.focused->editableText = true;
            return;
        }
    }
    bool pasteKeySent() const {
        return std::any_of(keys.sent.begin(), keys.sent.end(),
                           [](const auto& key) { return key.key == Qt::Key_V || key.key == Qt::Key_Insert; });
    }

    SelectionCapture capture{service, clipboard, primary, keys, windows, screens, proc.path()};
};

// Without accessibility nothing shows the window is no terminal: no copy key, and its primary selection.
TEST_F(SelectionCaptureTest, UntrustedTakesThePrimarySelectionWithoutAskingAccessibility) {
    focus(QStringLiteral("never read"));
    copyGives(QStringLiteral("copied"));
    primary.owner = kEditor;
    primary.text = QStringLiteral("selected");
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("selected"));
    EXPECT_EQ(capture.selectionAnchorRect(), (BottomLeftRect{639, 488, 2, 24}));

    EXPECT_EQ(log.lines(), QStringList({"handleSelectionHotkey(grammar) called", "Accessibility enabled: false",
                                        "Falling back to clipboard...", "Clipboard text: selected",
                                        "Anchor: pointer (640.0, 500.0)"}));
    EXPECT_EQ(accessibility.focusedElementCalls, 0);
    EXPECT_TRUE(keys.sent.empty());
}

TEST_F(SelectionCaptureTest, AnEditorHoldingASelectionAccessibilityCannotReadGetsTheCopyKey) {
    editorHoldingASelection();
    copyGives(QStringLiteral("copied"));
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("copied"));
    ASSERT_EQ(keys.sent.size(), 1u);
    EXPECT_EQ(keys.sent[0].modifiers, Qt::ControlModifier);
    EXPECT_EQ(keys.sent[0].key, Qt::Key_C);
    EXPECT_EQ(clipboard.text(), QStringLiteral("copied")) << "the copied selection stays on the clipboard";
}

TEST_F(SelectionCaptureTest, TrustedTakesTheAccessibleTextUntrimmed) {
    accessibility.trusted = true;
    for (const QString& selected : {QStringLiteral("hello world"), QStringLiteral("   ")}) {
        SCOPED_TRACE(selected.toStdString());
        focus(selected);
        EXPECT_EQ(captureNow(capture, QStringLiteral("translation")), selected);
    }
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(log.lines().mid(0, 3), QStringList({"handleSelectionHotkey(translation) called",
                                                  "Accessibility enabled: true", "AX selected text: hello world"}));
}

TEST_F(SelectionCaptureTest, TrustedWithoutAccessibleTextFallsBackToTheCopy) {
    editorHoldingASelection();
    copyGives(QStringLiteral("from copy"));
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("from copy"));
    EXPECT_EQ(log.lines(), QStringList({"handleSelectionHotkey(grammar) called", "Accessibility enabled: true",
                                        "AX selected text: nil", "AX selected text, asked again: nil",
                                        "Falling back to clipboard...", "Clipboard text: from copy"}));
}

TEST_F(SelectionCaptureTest, AnEmptyAccessibleReadIsAskedAgainOnceBeforeTheCopy) {
    accessibility.trusted = true;
    struct Case {
        const char* name;
        bool element;
        // The selection the application shows from the second search for its focused element on.
        std::optional<QString> caughtUp;
        std::optional<QString> copied;
        QStringList logTail;
        std::size_t keysSent;
        // Searches for the focused element by the time the text is delivered: a copied selection is
        // looked for again for the anchor, twice when it does not show at first.
        int searches;
        // No element at the first search, one from the second on.
        bool foundLater = false;
    };
    const std::vector<Case> cases = {
        {"the application catches up", true, QStringLiteral("brave"), std::nullopt,
         {"AX selected text, asked again: brave"}, 0, 2},
        {"still nothing readable in an editor: copied", true, std::nullopt, QStringLiteral("brave"),
         {"AX selected text, asked again: nil", "Falling back to clipboard...", "Clipboard text: brave"}, 1, 4},
        // A GTK editor just clicked in may not be found at once.
        {"no focused element at first, then one with the selection", false, QStringLiteral("brave"), std::nullopt,
         {"AX selected text: nil", "AX selected text, asked again: brave"}, 0, 2, true},
        // Nothing shows the window is no terminal: its primary selection, looked for again for the anchor.
        {"no focused element at all: the primary selection", false, std::nullopt, std::nullopt,
         {"AX selected text, asked again: nil", "Falling back to clipboard...", "Clipboard text: brave"}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.element)
            editorHoldingASelection();
        else
            accessibility.focused.reset();
        primary.owner = kEditor;
        primary.text = QStringLiteral("brave");
        accessibility.focusedElementCalls = 0;
        accessibility.onFocusedElement = [&](int calls) {
            if (calls != 2)
                return;
            if (accessibility.focused)
                accessibility.focused->selectedText = c.caughtUp;
            else if (c.foundLater)
                focus(c.caughtUp);
        };
        copyGives(c.copied);
        keys.sent.clear();
        test::LogCapture caseLog;

        std::optional<QString> delivered;
        int deliveries = 0;
        capture.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString> text) {
            delivered = std::move(text);
            ++deliveries;
        });
        EXPECT_EQ(deliveries, 0) << "asked again from the event loop, not at once";
        EXPECT_TRUE(capture.isRunning());
        ASSERT_TRUE(settle(capture));
        EXPECT_EQ(deliveries, 1);
        EXPECT_EQ(delivered, QStringLiteral("brave"));
        const QStringList lines = caseLog.lines();
        ASSERT_GE(lines.size(), c.logTail.size());
        EXPECT_EQ(lines.mid(lines.size() - c.logTail.size()), c.logTail);
        EXPECT_EQ(keys.sent.size(), c.keysSent);
        EXPECT_EQ(accessibility.focusedElementCalls, c.searches);
        capture.selectionAnchorRect();
        accessibility.onFocusedElement = nullptr;
    }
}

// An application whose focus is on a page tab or a menu has no content in focus: its copy key may still
// reach the editor of a tab that no longer shows, so it is neither copied from nor pasted into. A focused
// container without text (a terminal's view, a PDF viewer's document) is content: what is selected below
// it is read, and otherwise it is copied from.
TEST_F(SelectionCaptureTest, AFocusOnATabOrMenuIsNeitherCopiedFromNorPastedIntoAndAContainerIsContent) {
    accessibility.trusted = true;
    enum class Focus { none, tab, container, text };
    struct Case {
        const char* name;
        Focus atCapture;
        Focus atPaste;
        // What an element below the focused container has selected, if there is one.
        std::optional<QString> selectedBelow;
        std::optional<QString> captured;
        std::vector<Qt::Key> keys;
        const char* lastLine;
        PasteOutcome outcome = PasteOutcome::pasted;
    };
    // Nothing shows a window without a text element is no terminal: its primary selection is taken, and
    // the paste is Shift+Insert, whose arrival is not known.
    const std::vector<Case> cases = {
        {"a page tab at the capture", Focus::tab, Focus::none, std::nullopt, std::nullopt, {},
         "AX focus on a tab or a menu: no copy"},
        {"a text element at the capture, a page tab at Replace", Focus::text, Focus::tab, std::nullopt,
         QStringLiteral("brave"), {Qt::Key_C},
         "Paste skipped: the captured text is no longer selected; the text stays on the clipboard"},
        {"a text element at both", Focus::text, Focus::text, std::nullopt, QStringLiteral("brave"),
         {Qt::Key_C, Qt::Key_C, Qt::Key_V}, nullptr},
        {"no element at the capture, none at Replace", Focus::none, Focus::none, std::nullopt,
         QStringLiteral("selected"), {Qt::Key_Insert}, nullptr, PasteOutcome::pasteKeySent},
        {"a container without text and nothing selected below it at both", Focus::container, Focus::container,
         std::nullopt, QStringLiteral("selected"), {Qt::Key_Insert}, nullptr, PasteOutcome::pasteKeySent},
        {"a container whose page below it holds the selection", Focus::container, Focus::container,
         QStringLiteral("page words"), QStringLiteral("page words"), {Qt::Key_V}, nullptr},
    };
    const auto focusOn = [this](Focus focus, const std::optional<QString>& selectedBelow) {
        if (focus == Focus::none) {
            accessibility.focused.reset();
            return;
        }
        if (focus == Focus::text)
            editorHoldingASelection();
        else
            this->focus(std::nullopt);
        accessibility.focused->tabOrMenu = focus == Focus::tab;
        if (focus == Focus::container)
            accessibility.focused->selectedRange.reset();
        if (focus == Focus::container && selectedBelow) {
            auto page = std::make_shared<FakeElementNode>();
            page->selectedText = *selectedBelow;
            page->selectedRange = TextRange{0, int(selectedBelow->size())};
            accessibility.focused->selectionBelow = page;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusOn(c.atCapture, c.selectedBelow);
        // The copy key reaches the hidden tab's editor, whose selection it copies.
        copyGives(QStringLiteral("brave"));
        primary.owner = kEditor;
        primary.text = c.captured;
        keys.sent.clear();
        test::LogCapture caseLog;

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        capture.selectionAnchorRect();
        if (c.captured) {
            focusOn(c.atPaste, c.selectedBelow);
            clipboard.setText(QStringLiteral("bold"));
            EXPECT_EQ(pasteNow(capture), c.lastLine ? PasteOutcome::noLongerSelected : c.outcome);
        }
        std::vector<Qt::Key> sent;
        for (const auto& chord : keys.sent)
            sent.push_back(chord.key);
        EXPECT_EQ(sent, c.keys);
        if (c.lastLine) {
            EXPECT_TRUE(caseLog.lines().contains(QString::fromLatin1(c.lastLine)))
                << caseLog.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(SelectionCaptureTest, AnAskAgainThatIsDueAfterTheCaptureWasForgottenDeliversNothing) {
    accessibility.trusted = true;
    focus(std::nullopt);
    copyGives(QStringLiteral("brave"));
    int deliveries = 0;
    capture.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString>) { ++deliveries; });
    capture.forgetCapture();
    EXPECT_FALSE(capture.isRunning());
    QEventLoop loop;
    QTimer::singleShot(SelectionCapture::kAccessibilityRetryDelay * 3, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(keys.sent.empty());
}

TEST_F(SelectionCaptureTest, ACopiedSelectionIsAnchoredAtTheFocusedElementsCaretBeforeItsFrameOrThePointer) {
    // The element shows no selection, only its caret; its frame holds the pointer.
    accessibility.trusted = true;
    struct Case {
        const char* name;
        std::optional<QString> text;
        int caret;
        const char* anchorLog;
    };
    const std::vector<Case> cases = {
        {"the caret after the copied word", QStringLiteral("Hello brave new world"), 11,
         "Anchor: caret (236.0, 690.0, 8.0, 18.0)"},
        {"the caret after the copied word, the text not to be read", std::nullopt, 11,
         "Anchor: caret (236.0, 690.0, 8.0, 18.0)"},
        // A VTE terminal does not show a line selected with the mouse; its caret stays at the prompt.
        {"a terminal's caret at its prompt below the copied line", QStringLiteral("Hello brave\n$ "), 14,
         "Anchor: pointer line inside focused element (200.0, 380.0, 600.0, 400.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focus(std::nullopt);
        accessibility.focused->text = c.text;
        accessibility.focused->selectedRange = TextRange{c.caret, c.caret};
        accessibility.focused->boundsOf = {{{c.caret - 1, c.caret}, ApplicationRect{236, 372, 8, 18}}};
        accessibility.focused->frame = ApplicationRect{200, 300, 600, 400};
        // Its caret alone shows: no copy key, and the primary selection made since the last press.
        primary.owner = kEditor;
        primary.text = QStringLiteral("brave");

        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        test::LogCapture anchorLog;
        capture.selectionAnchorRect();
        EXPECT_EQ(anchorLog.lines(), QStringList({QString::fromLatin1(c.anchorLog)}));
    }
}

// The selected text may be long (200 KB take an application milliseconds to hand over): the reads for the
// anchor, once the text is known, ask where the selection is and not for its text again.
TEST_F(SelectionCaptureTest, TheAnchorIsReadWithoutTheSelectedText) {
    editorHoldingASelection();
    // Accessibility shows the selection only once the copy has brought it.
    keys.onKey = [this](Qt::KeyboardModifiers, Qt::Key key) {
        if (key != Qt::Key_C)
            return;
        clipboard.setTextFromOtherApplication(QStringLiteral("brave"));
        accessibility.focused->selectedText = QStringLiteral("brave");
        accessibility.focused->selectedRange = TextRange{6, 11};
        accessibility.focused->rangeBounds = ApplicationRect{100, 40, 40, 18};
    };

    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
    EXPECT_EQ(capture.selectionAnchorRect(), (BottomLeftRect{100, 1022, 40, 18}));
    EXPECT_EQ(accessibility.focused->selectedTextReads, 2) << "the first ask and the second, not the anchor's";
}

// The clipboard is never emptied for the copy: what the user had, in every format, stays where nothing
// is copied, and goes back where the application's copy of nothing took its place.
TEST_F(SelectionCaptureTest, ACopyThatBringsNothingLeavesEveryFormat) {
    struct Case {
        const char* name;
        std::optional<QString> copied;
        const char* logLine;
    };
    const Case cases[] = {{"nothing copied", std::nullopt, "Clipboard text: nil"},
                          {"empty text copied", QString(""), "Clipboard text: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editorHoldingASelection();
        auto earlier = std::make_unique<QMimeData>();
        earlier->setText(QStringLiteral("earlier text"));
        earlier->setImageData(QImage(4, 3, QImage::Format_ARGB32));
        earlier->setData(QStringLiteral("text/html"), "<b>earlier</b>");
        clipboard.setContent(std::move(earlier));
        copyGives(c.copied);
        test::LogCapture caseLog;

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), std::nullopt);
        const QStringList lines = caseLog.lines();
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({c.logLine, "No text selected, aborting"}));
        const QMimeData* restored = clipboard.mimeData();
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->text(), QStringLiteral("earlier text"));
        EXPECT_EQ(restored->data(QStringLiteral("text/html")), QByteArray("<b>earlier</b>"));
        ASSERT_TRUE(restored->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(restored->imageData()).size(), QSize(4, 3));
    }
}

TEST_F(SelectionCaptureTest, AnotherApplicationsEarlierCopyIsNotTakenForTheSelection) {
    // The user copied "brave" in one tab; the tab in front has nothing selected, so its copy brings
    // nothing, and the clipboard, which is not ours to empty, still holds the earlier copy.
    clipboard.setTextFromOtherApplication(QStringLiteral("brave"));
    clipboard.synchronize();
    copyGives(std::nullopt);
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), std::nullopt);
    EXPECT_EQ(clipboard.text(), QStringLiteral("brave"));
}

TEST_F(SelectionCaptureTest, AClipboardWhoseOwnerDoesNotHandItOverIsLeftToIt) {
    // Only what could be read would come back: the owner keeps the clipboard, and only a copy that brings
    // the selection takes it over.
    for (const std::optional<QString>& copied : {std::optional<QString>(), std::optional<QString>("brave")}) {
        SCOPED_TRACE(copied ? "a copy of a word" : "a copy of nothing");
        editorHoldingASelection();
        clipboard.setTextFromOtherApplication(QStringLiteral("earlier text"));
        clipboard.synchronize();
        clipboard.ownerSilent = true;
        copyGives(copied);
        test::LogCapture caseLog;

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), copied);
        EXPECT_EQ(clipboard.clearCalls, 0);
        EXPECT_FALSE(clipboard.ownsContent());
        EXPECT_EQ(clipboard.text(), copied.value_or(QStringLiteral("earlier text")));
    }
}

TEST_F(SelectionCaptureTest, ACopyThatBringsNothingOnAnEmptyClipboardLeavesItEmpty) {
    copyGives(std::nullopt);
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), std::nullopt);
    EXPECT_EQ(clipboard.mimeData(), nullptr);
}

// A terminal known by name copies and pastes with Shift added; a terminal view known by its role only
// (an editor's terminal panel: a bare VTE takes Ctrl+Shift+C for Ctrl+C) gets no copy key and pastes its
// selection with Shift+Insert; text the user can change is an editor's, whatever else its process runs.
TEST_F(SelectionCaptureTest, EachWindowGetsTheKeysOfWhatItsFocusedElementIs) {
    proc.addProcess(5151, {QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")});
    using Chords = std::vector<std::pair<Qt::KeyboardModifiers, Qt::Key>>;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The capture's copy, the copy that confirms the selection before the paste, the paste.
    const Chords copyKeys{{ctrl, Qt::Key_C}, {ctrl, Qt::Key_C}, {ctrl, Qt::Key_V}};
    const Chords shiftKeys{{ctrlShift, Qt::Key_C}, {ctrlShift, Qt::Key_C}, {ctrlShift, Qt::Key_V}};
    const Chords selectionPaste{{Qt::ShiftModifier, Qt::Key_Insert}};
    struct Case {
        const char* name;
        QStringList windowClass;
        qint64 process;
        bool trusted;
        bool terminalRole;
        bool editable;
        std::optional<QString> captured;
        Chords expected;
        // What the window shows besides its focused element.
        std::optional<WindowText> window = std::nullopt;
        PasteOutcome outcome = PasteOutcome::pasted;
        // What the focused element shows selected.
        std::optional<QString> shown = std::nullopt;
    };
    const QStringList geany{QStringLiteral("geany"), QStringLiteral("Geany")};
    const WindowText textFocused{false, false, true};
    const Case cases[] = {
        {"known terminal class", {"gnome-terminal-server", "Gnome-terminal"}, 5151, false, false, false,
         QStringLiteral("copied"), shiftKeys},
        {"known terminal class and its role", {"gnome-terminal-server", "Gnome-terminal"}, 4242, true, true, false,
         QStringLiteral("copied"), shiftKeys},
        // Anyone may name a window so: the class and the process disagree.
        {"known terminal class, its process holding no master", {"gnome-terminal-server", "Gnome-terminal"}, 4242,
         false, false, false, QStringLiteral("selected"), selectionPaste, std::nullopt, PasteOutcome::pasteKeySent},
        {"terminal role", {"myterm", "MyTerm"}, 4242, true, true, false, QStringLiteral("selected"), selectionPaste},
        // Nothing shows it is no terminal.
        {"terminal role unasked without trust", {"myterm", "MyTerm"}, 4242, false, true, false,
         QStringLiteral("selected"), selectionPaste, std::nullopt, PasteOutcome::pasteKeySent},
        {"editor", {"gedit", "Gedit"}, 4242, true, false, true, QStringLiteral("copied"), copyKeys},
        // Editable text beside a master may be a terminal's input: no copy key, and the paste only of a single
        // line, unless the text shows the captured selection itself.
        {"an editor with a terminal panel, the focus in its text", geany, 5151, true, false, true,
         QStringLiteral("selected"), selectionPaste, std::nullopt, PasteOutcome::pasteKeySent},
        {"an editor with a terminal panel, the focus in its text showing the selection", geany, 5151, true, false,
         true, QStringLiteral("shown"), {{ctrl, Qt::Key_V}}, std::nullopt, PasteOutcome::pasted,
         QStringLiteral("shown")},
        {"an editor with a terminal panel, the focus in the panel", geany, 5151, true, true, false,
         QStringLiteral("selected"), selectionPaste},
        {"an editor with a terminal panel, without trust", geany, 5151, false, false, true,
         QStringLiteral("selected"), selectionPaste},
        // A list's entry says it holds the focus (Kate's document list): what else says so in the window
        // tells, and a terminal it shows may have it.
        {"an editor with a terminal panel, a list entry and its text both saying they hold the focus", geany, 5151,
         true, false, false, QStringLiteral("selected"), selectionPaste, textFocused, PasteOutcome::pasteKeySent},
        {"an editor with a terminal panel, a list entry and the panel both saying they hold the focus", geany, 5151,
         true, false, false, QStringLiteral("selected"), selectionPaste, WindowText{true, true, false}},
        {"an editor with a terminal panel, a list entry holding the focus beside the panel", geany, 5151, true,
         false, false, QStringLiteral("selected"), selectionPaste, WindowText{true, false, false}},
        {"an editor whose process cannot be looked at, a list entry holding the focus beside its panel", geany, 6161, true,
         false, false, QStringLiteral("selected"), selectionPaste, WindowText{true, false, false}},
        {"an editor with a terminal panel, a list entry holding the focus, the window showing no terminal", geany,
         5151, true, false, false, QStringLiteral("selected"), selectionPaste, WindowText{}},
        {"an editor, a list entry and its text both saying they hold the focus", {"gedit", "Gedit"}, 4242, true,
         false, false, QStringLiteral("copied"), copyKeys, textFocused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.classes.insert(kEditor.value, c.windowClass);
        windows.processIds.insert(kEditor.value, c.process);
        accessibility.trusted = c.trusted;
        focus(c.shown);
        accessibility.focused->terminal = c.terminalRole;
        accessibility.focused->editableText = c.editable;
        accessibility.windowText = c.window;
        primary.owner = kEditor;
        primary.text = QStringLiteral("selected");
        keys.sent.clear();
        copyGives(QStringLiteral("copied"));

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        capture.selectionAnchorRect();
        clipboard.setText(QStringLiteral("ls -la"));
        EXPECT_EQ(pasteNow(capture), c.outcome);
        Chords sent;
        for (const auto& key : keys.sent)
            sent.emplace_back(key.modifiers, key.key);
        EXPECT_EQ(sent, c.expected);
    }
}

TEST_F(SelectionCaptureTest, APrimarySelectionIsTakenOnlyWhereNoCopyKeyGoesAndOnlyWhenMadeSinceTheLastPress) {
    // Qt, Chromium and VTE keep owning the primary selection after the selection is cleared, for
    // every window and tab: the copy says what is selected now where it may go, and elsewhere the
    // server's order of the last press and the selection's claim.
    struct Case {
        const char* name;
        bool editor;
        bool current;
        std::optional<QString> copied;
        std::optional<QString> expected;
        std::size_t keysSent;
        int reads;
    };
    const Case cases[] = {
        {"an editor holding a selection, nothing copied", true, true, std::nullopt, std::nullopt, 1, 0},
        {"an editor holding a selection, copied", true, false, QStringLiteral("new"), QStringLiteral("new"), 1, 0},
        {"nothing tells, the selection kept since before the last press", false, false, std::nullopt, std::nullopt,
         0, 0},
        {"nothing tells, the selection made since the last press", false, true, std::nullopt, QStringLiteral("brave"),
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.editor)
            editorHoldingASelection();
        else
            accessibility.trusted = false;
        primary.owner = kEditor;
        primary.text = QStringLiteral("brave");
        primary.current = c.current;
        primary.reads = 0;
        keys.sent.clear();
        copyGives(c.copied);

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.expected);
        EXPECT_EQ(keys.sent.size(), c.keysSent);
        EXPECT_EQ(primary.reads, c.reads);
    }
}

TEST_F(SelectionCaptureTest, CopiedLineEndsComeAsLineFeeds) {
    editorHoldingASelection();
    copyGives(QStringLiteral("one\r\ntwo\r\n\rthree\n"));
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("one\ntwo\n\rthree\n"));
}

TEST_F(SelectionCaptureTest, TheXtermFamilyGetsNoCopyChordAndPastesTheSelectionWithShiftInsert) {
    for (const char* terminalClass : {"xterm", "URxvt", "st-256color"}) {
        SCOPED_TRACE(terminalClass);
        windows.classes.insert(kEditor.value, {QString::fromLatin1(terminalClass).toLower(), terminalClass});
        accessibility.trusted = true;
        focus(std::nullopt);
        accessibility.focused->terminal = true;
        keys.sent.clear();
        primary.offered.clear();
        copyGives(QStringLiteral("never asked"));
        clipboard.setText(QStringLiteral("the user's clipboard"));

        primary.owner = kOther; // a selection elsewhere is not the terminal's
        primary.text = QStringLiteral("elsewhere");
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), std::nullopt);
        primary.owner = kEditor;
        primary.text = QStringLiteral("ls -l");
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("ls -l"));
        EXPECT_TRUE(keys.sent.empty());
        EXPECT_EQ(clipboard.text(), QStringLiteral("the user's clipboard"));

        clipboard.setText(QStringLiteral("ls -la"));
        pasteNow(capture);
        EXPECT_EQ(primary.offered, std::vector<QString>({QStringLiteral("ls -la")}));
        ASSERT_EQ(keys.sent.size(), 1u);
        EXPECT_EQ(keys.sent[0].modifiers, Qt::ShiftModifier);
        EXPECT_EQ(keys.sent[0].key, Qt::Key_Insert);
    }
}

TEST_F(SelectionCaptureTest, TheXtermFamilyGetsShiftInsertOnlyOnceTheSelectionIsOurs) {
    // The server refuses our claim while the terminal's selection is newer than any time we have seen;
    // Shift+Insert would then paste the terminal's own selection.
    struct Case {
        const char* name;
        int refusedClaims;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"ours at once", 0, PasteOutcome::pasted},
        {"ours after a few refused claims", 3, PasteOutcome::pasted},
        {"the terminal's for good", 1000, PasteOutcome::selectionKept},
    };
    windows.classes.insert(kEditor.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary.owner = kEditor;
        primary.text = QStringLiteral("brave");
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        clipboard.setText(QStringLiteral("bold"));
        primary.refusedClaims = c.refusedClaims;
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        primary.refusedClaims = 0;
        EXPECT_EQ(keys.sent.size(), c.outcome == PasteOutcome::pasted ? 1u : 0u);
        if (c.outcome == PasteOutcome::pasted) {
            EXPECT_EQ(primary.text, QStringLiteral("bold"));
        }
        EXPECT_EQ(clipboard.text(), QStringLiteral("bold"));
    }
}

TEST_F(SelectionCaptureTest, NothingToPasteIntoATerminalOfTheXtermFamilySendsNothing) {
    windows.classes.insert(kEditor.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
    primary.text = QStringLiteral("the user's own selection");
    primary.owner = kEditor;
    pasteNow(capture);
    EXPECT_TRUE(keys.sent.empty()) << "Shift+Insert would paste the terminal's own selection";
    EXPECT_TRUE(primary.offered.empty());
    EXPECT_EQ(reasonBeforeTheOutcome(log), "Paste skipped: the clipboard holds no text for the terminal");
}

TEST_F(SelectionCaptureTest, OneCaptureAsksEachAccessibilityQuestionOnce) {
    accessibility.trusted = true;
    windows.processIds.insert(kEditor.value, 4242);
    focus(QStringLiteral("brave"));
    accessibility.focused->selectedRange = TextRange{6, 11};
    accessibility.focused->rangeBounds = ApplicationRect{100, 0, 300, 20};
    accessibility.focused->frame = ApplicationRect{0, 0, 700, 500};

    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
    EXPECT_EQ(capture.selectionAnchorRect(), (BottomLeftRect{100, 1060, 300, 20}));
    EXPECT_EQ(accessibility.trustCalls, 1);
    EXPECT_EQ(accessibility.focusedElementCalls, 1);
    EXPECT_EQ(accessibility.lastProcessId, 4242);
    EXPECT_TRUE(keys.sent.empty());

    // The next capture asks afresh: the user may have moved on.
    accessibility.focused->selectedText = QStringLiteral("new");
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("new"));
    EXPECT_EQ(accessibility.trustCalls, 2);
    EXPECT_EQ(accessibility.focusedElementCalls, 2);
    // Outside a capture, as when the settings poll the trust, the trust is asked again.
    capture.selectionAnchorRect();
    accessibility.trusted = false;
    EXPECT_TRUE(service.isTrusted()) << "as last found, without asking";
    EXPECT_EQ(accessibility.trustCalls, 2);
    EXPECT_EQ(test::readTrustNow(service), false);
    EXPECT_FALSE(service.isTrusted());
    EXPECT_EQ(accessibility.trustCalls, 3);
}

TEST_F(SelectionCaptureTest, SyntheticKeysWaitForTheShortcutsModifiers) {
    editorHoldingASelection();
    copyGives(QStringLiteral("x"));
    captureNow(capture, QStringLiteral("grammar"));
    ASSERT_FALSE(keys.waits.empty());
    EXPECT_EQ(keys.waits[0], std::chrono::milliseconds(0)) << "asked, not waited for";
    EXPECT_FALSE(keys.sent.back().modifiersHeld);

    // Let go of while the capture waits: the copy follows.
    keys.modifiersHeld = true;
    QTimer::singleShot(100, [this] {
        EXPECT_TRUE(capture.isRunning());
        keys.modifiersHeld = false;
    });
    keys.sent.clear();
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("x"));
    ASSERT_EQ(keys.sent.size(), 1u);
    EXPECT_FALSE(keys.sent[0].modifiersHeld);

    keys.modifiersHeld = true; // still held after the wait: released first
    captureNow(capture, QStringLiteral("grammar"));
    EXPECT_FALSE(keys.sent.back().modifiersHeld);
    EXPECT_TRUE(log.lines().contains("Modifier keys still held after 1 s, releasing them before the synthetic keys"));
}

TEST_F(SelectionCaptureTest, PasteGoesBackToTheWindowOfTheCapture) {
    editorHoldingASelection();
    copyGives(QStringLiteral("x"));
    captureNow(capture, QStringLiteral("grammar"));
    clipboard.setText(QStringLiteral("bold"));
    windows.active = kOther;
    keys.sent.clear();

    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
    ASSERT_EQ(windows.activations.size(), 1u);
    EXPECT_EQ(windows.activations[0], kEditor);
    ASSERT_FALSE(keys.sent.empty());
    EXPECT_EQ(keys.sent.back().key, Qt::Key_V);

    windows.activatable.remove(kEditor.value); // closed meanwhile
    windows.active = kOther;
    keys.sent.clear();
    EXPECT_EQ(pasteNow(capture), PasteOutcome::windowUnreachable);
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(reasonBeforeTheOutcome(log), "Paste skipped: the window of the captured selection could not be made active "
                                  "again; the text stays on the clipboard");
}

TEST_F(SelectionCaptureTest, PasteWithoutACaptureGoesToTheActiveWindow) {
    editorHoldingASelection();
    clipboard.setText(QStringLiteral("bold"));
    pasteNow(capture);
    EXPECT_TRUE(windows.activations.empty());
    ASSERT_EQ(keys.sent.size(), 1u);
    EXPECT_EQ(keys.sent[0].modifiers, Qt::ControlModifier);
    EXPECT_EQ(keys.sent[0].key, Qt::Key_V);

    // A capture's window counts only for the panel that capture opened.
    copyGives(QStringLiteral("x"));
    captureNow(capture, QStringLiteral("grammar"));
    capture.forgetCapture();
    clipboard.setText(QStringLiteral("bold"));
    windows.active = kOther;
    keys.sent.clear();
    pasteNow(capture);
    EXPECT_TRUE(windows.activations.empty());
    ASSERT_EQ(keys.sent.size(), 1u);
    EXPECT_EQ(keys.sent[0].key, Qt::Key_V);
}

// Where accessibility no longer shows text in the focus after it was read (KTextEditor answers for a
// small cell of its document list then), the selection is confirmed by a copy, as for a copied one.
TEST_F(SelectionCaptureTest, PasteOnlyWhileTheAccessibleSelectionIsStillThere) {
    accessibility.trusted = true;
    struct Case {
        const char* name;
        std::function<void()> atPaste;
        std::optional<QString> copied;
        std::vector<Qt::Key> keys;
        // The process holds a pseudo-terminal master (a terminal panel, or the terminal itself).
        bool holdsMaster = false;
    };
    const std::vector<Case> cases = {
        {"still selected", [] {}, std::nullopt, {Qt::Key_V}},
        {"cleared, the caret left behind",
         [this] {
             accessibility.focused->selectedText.reset();
             accessibility.focused->selectedRange = TextRange{11, 11};
         },
         std::nullopt, {}},
        {"another text selected", [this] { accessibility.focused->selectedText = QStringLiteral("new"); },
         std::nullopt, {}},
        // Nothing shows it is no terminal: no copy key; its primary selection tells.
        {"no text shown in the focus, its selection still the text", [this] { focus(std::nullopt); },
         QStringLiteral("brave"), {Qt::Key_Insert}},
        {"no text shown in the focus, another selected", [this] { focus(std::nullopt); }, QStringLiteral("new"), {}},
        {"a tab in the focus", [this] {
             focus(std::nullopt);
             accessibility.focused->tabOrMenu = true;
         },
         QStringLiteral("brave"), {}},
        // It may be in the panel now, as far as anything tells: no copy key, and only its paste key.
        {"a process with a terminal panel, no text shown in the focus", [this] { focus(std::nullopt); },
         QStringLiteral("brave"), {Qt::Key_Insert}, true},
    };
    proc.addProcess(5151, {QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.processIds.insert(kEditor.value, c.holdsMaster ? 5151 : 4242);
        focus(QStringLiteral("brave"));
        accessibility.focused->selectedRange = TextRange{6, 11};
        accessibility.focused->editableText = true;
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        c.atPaste();
        copyGives(c.copied);
        primary.owner = kEditor;
        primary.text = c.copied;
        clipboard.setText(QStringLiteral("bold"));
        windows.active = kOther;
        keys.sent.clear();
        test::LogCapture caseLog;

        pasteNow(capture);
        EXPECT_EQ(windows.active, kEditor);
        std::vector<Qt::Key> sent;
        for (const auto& key : keys.sent)
            sent.push_back(key.key);
        EXPECT_EQ(sent, c.keys);
        if (std::find(sent.begin(), sent.end(), Qt::Key_V) == sent.end() &&
            std::find(sent.begin(), sent.end(), Qt::Key_Insert) == sent.end()) {
            EXPECT_EQ(reasonBeforeTheOutcome(caseLog), "Paste skipped: the captured text is no longer selected; the text stays "
                                              "on the clipboard");
        }
    }
}

// A clipboard manager that takes every copy over, offering the same text, keeps the result rather than
// replacing it: the paste goes on, in an editor whose selection accessibility shows, in a terminal
// pasting its selection and in a terminal whose selection is checked by its copy key, whose copy the
// manager takes over too. One that copies the selection over to the clipboard as the window claims it
// again offers the text about to be replaced: the result goes back over it. Another text set since is
// still another application's, and is neither pasted nor overwritten.
TEST_F(SelectionCaptureTest, AKeeperThatTakesTheResultOverKeepsItForThePaste) {
    static constexpr quint64 kManager = 77;
    struct Case {
        const char* name;
        Target target;
        // What the clipboard manager does.
        std::function<void()> manager;
        PasteOutcome outcome;
        // What the clipboard holds afterwards.
        QString left;
    };
    const auto keepsEveryCopy = [this] { clipboard.keepsEveryCopyAs = kManager; };
    const auto setsOnce = [this](QString text) {
        return [this, text] {
            clipboard.setTextFromOtherApplication(text, kManager);
            clipboard.synchronize();
        };
    };
    const auto copiesTheSelectionOnActivation = [this] {
        windows.active = kOther;
        windows.onActivate = [this](WindowId) { clipboard.setTextFromOtherApplication(QStringLiteral("brave"), kManager); };
    };
    const std::vector<Case> cases = {
        {"an editor, the result kept", Target::editor, setsOnce(QStringLiteral("bold")), PasteOutcome::pasted,
         QStringLiteral("bold")},
        {"an xterm, the result kept", Target::xterm, setsOnce(QStringLiteral("bold")), PasteOutcome::pasted,
         QStringLiteral("bold")},
        {"a copy-checked terminal, the result kept", Target::copyCheckedTerminal, setsOnce(QStringLiteral("bold")),
         PasteOutcome::pasted, QStringLiteral("bold")},
        {"an editor, every copy kept", Target::editor, keepsEveryCopy, PasteOutcome::pasted, QStringLiteral("bold")},
        {"a copy-checked terminal, every copy kept, the check's too", Target::copyCheckedTerminal, keepsEveryCopy,
         PasteOutcome::pasted, QStringLiteral("bold")},
        {"an editor, the selection copied over as the window is made active", Target::editor,
         copiesTheSelectionOnActivation, PasteOutcome::pasted, QStringLiteral("bold")},
        {"a copy-checked terminal, the selection copied over as the window is made active",
         Target::copyCheckedTerminal, copiesTheSelectionOnActivation, PasteOutcome::pasted, QStringLiteral("bold")},
        {"an editor, another text set", Target::editor, setsOnce(QStringLiteral("other")), PasteOutcome::clipboardTaken,
         QStringLiteral("other")},
        {"an xterm, another text set", Target::xterm, setsOnce(QStringLiteral("other")), PasteOutcome::clipboardTaken,
         QStringLiteral("other")},
        {"a copy-checked terminal, another text set", Target::copyCheckedTerminal, setsOnce(QStringLiteral("other")),
         PasteOutcome::clipboardTaken, QStringLiteral("other")},
        // Read after it, the check's copy is the other text: still another application's.
        {"a copy-checked terminal, another text set right behind the check's copy", Target::copyCheckedTerminal,
         [this] {
             keys.onKey = [this](Qt::KeyboardModifiers, Qt::Key key) {
                 if (key != Qt::Key_C)
                     return;
                 clipboard.setTextFromOtherApplication(QStringLiteral("brave"), kEditor.value);
                 clipboard.synchronize();
                 clipboard.setTextFromOtherApplication(QStringLiteral("other"), kManager + 1);
             };
         },
         PasteOutcome::clipboardTaken, QStringLiteral("other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.keepsEveryCopyAs.reset();
        selectIn(c.target);
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        clipboard.setText(QStringLiteral("bold"));
        c.manager();
        keys.sent.clear();
        test::LogCapture log;

        EXPECT_EQ(pasteNow(capture, QStringLiteral("bold")), c.outcome) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pasteKeySent(), c.outcome == PasteOutcome::pasted);
        turnUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(clipboard.text(), c.left);
    }
    clipboard.keepsEveryCopyAs.reset();
    windows.onActivate = nullptr;
}

// A key the user presses once the Replace is asked for reaches the window before the paste key would
// (an Escape right after the click: a shell then takes the bracketed paste that follows as keys of its
// own): nothing is pasted, and the result stays on the clipboard. A key still held when the paste is
// due is waited for, within a bound.
TEST_F(SelectionCaptureTest, APasteNeverGoesInAmongTheUsersKeys) {
    struct Case {
        const char* name;
        // What the user does with the keyboard once the Replace is asked for.
        std::function<void(QObject&)> user;
        PasteOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"no key", [](QObject&) {}, PasteOutcome::pasted},
        {"a key pressed before the paste starts", [this](QObject&) { keys.user.presses = 1; },
         PasteOutcome::keysPressed},
        {"a key pressed as the window is made active",
         [this](QObject&) {
             windows.active = kOther;
             windows.onActivate = [this](WindowId) { keys.user.presses = 1; };
         },
         PasteOutcome::keysPressed},
        {"a key held that comes up soon",
         [this](QObject& context) {
             keys.user.down = true;
             QTimer::singleShot(150, &context, [this] { keys.user.down = false; });
         },
         PasteOutcome::pasted},
        {"a key held on and on", [this](QObject&) { keys.user.down = true; }, PasteOutcome::keysPressed},
    };
    for (const Target target : {Target::editor, Target::xterm, Target::copyCheckedTerminal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", target " + std::to_string(int(target)));
            keys.user = {};
            selectIn(target);
            ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
            capture.selectionAnchorRect();
            clipboard.setText(QStringLiteral("bold"));
            keys.sent.clear();
            bool pasteKeyWhileDown = false;
            keys.onKey = [this, &pasteKeyWhileDown, copy = keys.onKey](Qt::KeyboardModifiers modifiers, Qt::Key key) {
                if ((key == Qt::Key_V || key == Qt::Key_Insert) && keys.user.down)
                    pasteKeyWhileDown = true;
                if (copy)
                    copy(modifiers, key);
            };
            QObject context;
            c.user(context);

            const PasteOutcome outcome = runToEnd<PasteOutcome>(
                capture, [&](auto done) { capture.simulatePaste(std::move(done), QStringLiteral("bold"), 0); });
            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(pasteKeySent(), c.outcome == PasteOutcome::pasted);
            EXPECT_EQ(clipboard.text(), QStringLiteral("bold")) << "the result stays on the clipboard";
            EXPECT_FALSE(pasteKeyWhileDown) << "the paste key went in while the user's key was down";
            keys.user = {};
        }
    }
    windows.onActivate = nullptr;
}

// Every way a paste can end delivers one outcome, once, and the log names it once, last: a notice is
// told from it, and a Replace that ends without one leaves the user guessing.
TEST_F(SelectionCaptureTest, EveryEndOfAPasteIsDeliveredOnceAndLoggedAsItsOutcome) {
    struct Case {
        const char* name;
        Target target;
        // What happens between the capture and the paste.
        std::function<void()> meanwhile;
        PasteOutcome outcome;
        QString result = QStringLiteral("bold");
    };
    const std::vector<Case> cases = {
        {"pasted", Target::editor, [] {}, PasteOutcome::pasted},
        {"the window gone", Target::editor,
         [this] {
             windows.active = kOther;
             windows.activatable.remove(kEditor.value);
         },
         PasteOutcome::windowUnreachable},
        {"the selection gone", Target::editor, [this] { accessibility.focused->selectedText.reset(); },
         PasteOutcome::noLongerSelected},
        {"a line break for a terminal", Target::xterm, [] {}, PasteOutcome::refusedByTerminal,
         QStringLiteral("bold\nbold")},
        {"the clipboard set by another application", Target::copyCheckedTerminal,
         [this] {
             clipboard.setTextFromOtherApplication(QStringLiteral("other"));
             clipboard.synchronize();
         },
         PasteOutcome::clipboardTaken},
        {"the check's copy kept", Target::copyCheckedTerminal, [this] { clipboard.refusedClaims = 1000; },
         PasteOutcome::clipboardKept},
        {"the terminal keeps its selection", Target::xterm, [this] { primary.refusedClaims = 1000; },
         PasteOutcome::selectionKept},
        {"no text on the clipboard for a terminal", Target::xterm,
         [this] {
             clipboard.setTextFromOtherApplication(QStringLiteral("other"));
             clipboard.synchronize();
             clipboard.ownerSilent = true;
         },
         PasteOutcome::nothingToPaste},
        {"a password field in the focus", Target::editor, [this] { accessibility.focused->password = true; },
         PasteOutcome::passwordField},
        {"a key held down", Target::editor, [this] { keys.user.down = true; }, PasteOutcome::keysPressed},
        {"the panel closed under it", Target::editor,
         [this] { windows.onActivate = [this](WindowId) { QTimer::singleShot(0, &capture, [this] { capture.cancel(); }); }; },
         PasteOutcome::interrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectIn(c.target);
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        clipboard.setText(c.result);
        if (c.outcome == PasteOutcome::interrupted)
            windows.active = kOther;
        c.meanwhile();
        test::LogCapture log;

        EXPECT_EQ(pasteNow(capture, c.result), c.outcome);
        turnUntil([] { return false; }, std::chrono::milliseconds(50));
        const QStringList outcomes = log.lines().filter(QStringLiteral("Paste outcome: "));
        EXPECT_EQ(outcomes, QStringList{QStringLiteral("Paste outcome: ") + describe(c.outcome)})
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(log.lines().back(), QStringLiteral("Paste outcome: ") + describe(c.outcome));
        keys.user = {};
        clipboard.refusedClaims = 0;
        clipboard.ownerSilent = false;
        primary.refusedClaims = 0;
        windows.activatable.insert(kEditor.value);
    }
    windows.onActivate = nullptr;
}

// A word processor that shows each paragraph as a text of its own (LibreOffice) holds a selection over
// two paragraphs as a part in each, the focused one its own: the capture and the check before a Replace
// go by the copy, which has the whole selection. A selection within a paragraph is read as it stands.
TEST_F(SelectionCaptureTest, ASelectionOverSeveralParagraphsIsCapturedAndCheckedByTheCopy) {
    accessibility.trusted = true;
    struct Case {
        const char* name;
        // The selection in the paragraph before the focused one, "second line".
        std::optional<TextRange> before;
        QString captured;
        std::vector<Qt::Key> captureKeys;
        std::vector<Qt::Key> replaceKeys;
    };
    const std::vector<Case> cases = {
        {"over two paragraphs", TextRange{7, 11}, QStringLiteral("line\nthird "), {Qt::Key_C}, {Qt::Key_C, Qt::Key_V}},
        {"within one paragraph", std::nullopt, QStringLiteral("third "), {}, {Qt::Key_V}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.active = kEditor;
        focus(QStringLiteral("third "));
        accessibility.focused->text = QStringLiteral("third line");
        accessibility.focused->selectedRange = TextRange{0, 6};
        accessibility.focused->editableText = true;
        auto before = std::make_shared<FakeElementNode>();
        before->text = QStringLiteral("second line");
        before->selectedRange = c.before;
        before->editableText = true;
        accessibility.focused->siblingsBefore = {before};
        copyGives(QStringLiteral("line\nthird "));
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        std::vector<Qt::Key> sent;
        for (const auto& key : keys.sent)
            sent.push_back(key.key);
        EXPECT_EQ(sent, c.captureKeys);
        capture.selectionAnchorRect();

        clipboard.setText(QStringLiteral("corrected"));
        windows.active = kOther;
        keys.sent.clear();
        EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
        sent.clear();
        for (const auto& key : keys.sent)
            sent.push_back(key.key);
        EXPECT_EQ(sent, c.replaceKeys);
        EXPECT_EQ(clipboard.text(), QStringLiteral("corrected"));
    }
}

TEST_F(SelectionCaptureTest, PasteAfterACopyOnlyWhileASecondCopyBringsTheCapturedTextAgain) {
    struct Case {
        const char* name;
        QString captured;
        std::optional<QString> copiedAtPaste;
        PasteOutcome outcome;
        // Claims to the clipboard refused after the check's copy, whose time is later than ours.
        int refusedClaims = 0;
    };
    const Case cases[] = {
        {"still selected", QStringLiteral("brave"), QStringLiteral("brave"), PasteOutcome::pasted},
        {"still selected, the check's copy outranking our first claims", QStringLiteral("brave"),
         QStringLiteral("brave"), PasteOutcome::pasted, 3},
        {"still selected, copied with CR LF", QStringLiteral("one\r\ntwo"), QStringLiteral("one\r\ntwo"),
         PasteOutcome::pasted},
        {"cleared, the caret left behind", QStringLiteral("brave"), std::nullopt, PasteOutcome::noLongerSelected},
        {"another text selected", QStringLiteral("brave"), QStringLiteral("new"), PasteOutcome::noLongerSelected},
        {"another text selected, the check's copy outranking our first claims", QStringLiteral("brave"),
         QStringLiteral("new"), PasteOutcome::noLongerSelected, 3},
        {"the whole line copied for want of a selection", QStringLiteral("brave"),
         QStringLiteral("Hello brave new world"), PasteOutcome::noLongerSelected},
        {"still selected, the check's copy keeping the clipboard", QStringLiteral("brave"), QStringLiteral("brave"),
         PasteOutcome::clipboardKept, 1000},
        {"another text selected, the check's copy keeping the clipboard", QStringLiteral("brave"),
         QStringLiteral("new"), PasteOutcome::clipboardKept, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editorHoldingASelection();
        copyGives(c.captured);
        ASSERT_TRUE(captureNow(capture, QStringLiteral("grammar")).has_value());
        keys.onKey = [this, c](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C && c.copiedAtPaste) {
                clipboard.setTextFromOtherApplication(*c.copiedAtPaste);
                clipboard.refusedClaims = c.refusedClaims;
            }
        };
        auto replacement = std::make_unique<QMimeData>();
        replacement->setText(QStringLiteral("bold"));
        replacement->setData(QStringLiteral("text/html"), "<b>bold</b>");
        clipboard.setContent(std::move(replacement));
        windows.active = kOther;
        keys.sent.clear();
        test::LogCapture caseLog;

        EXPECT_EQ(pasteNow(capture), c.outcome);
        clipboard.refusedClaims = 0;
        EXPECT_EQ(windows.active, kEditor);
        ASSERT_FALSE(keys.sent.empty());
        EXPECT_EQ(keys.sent[0].key, Qt::Key_C) << "the check comes before any paste";
        EXPECT_EQ(keys.sent.back().key, c.outcome == PasteOutcome::pasted ? Qt::Key_V : Qt::Key_C);
        if (c.outcome == PasteOutcome::clipboardKept) {
            EXPECT_EQ(clipboard.text(), c.copiedAtPaste);
            EXPECT_FALSE(clipboard.ownsContent());
            EXPECT_EQ(reasonBeforeTheOutcome(caseLog), "Paste skipped: the clipboard could not be taken back after the check");
            continue;
        }
        // The replacement is back on the clipboard, every format of it, for the paste or for the user.
        ASSERT_NE(clipboard.mimeData(), nullptr);
        EXPECT_EQ(clipboard.text(), QStringLiteral("bold"));
        EXPECT_EQ(clipboard.mimeData()->data(QStringLiteral("text/html")), QByteArray("<b>bold</b>"));
        EXPECT_TRUE(clipboard.ownsContent());
        if (c.outcome != PasteOutcome::pasted) {
            EXPECT_EQ(reasonBeforeTheOutcome(caseLog), "Paste skipped: the captured text is no longer selected; the text stays "
                                              "on the clipboard");
        }
    }
}

TEST_F(SelectionCaptureTest, ACopyThatBringsNothingIsWaitedForOnlyWhileTheApplicationMayHaveASelection) {
    // Every toolkit takes the primary selection with a selection, but Qt, VTE and Chromium keep it once
    // the selection is cleared: a stale one gets the whole wait unless accessibility shows the focused
    // text without a selection, long enough after the selection was taken to have caught up with it.
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::optional<WindowId> selectionOwner;
        // When the copy arrives, if at all.
        std::optional<std::chrono::milliseconds> copiedAfter;
        std::optional<QString> captured;
        const char* answeredEarly;
        // The focused element through accessibility: none found (or not trusted), or whether it answers
        // with its caret and no selection, rather than with nothing it could read.
        std::optional<bool> caretShown = std::nullopt;
        // How long before the shortcut the application took its selection; nullopt, before we started.
        std::optional<std::chrono::milliseconds> takenAgo = std::nullopt;
        // Whether it has owned the selection before, and so is known to take it for its selections.
        bool tookItBefore = true;
    };
    const char* noSelection = "Copy: nothing came and the application owns no selection";
    const char* stale = "Copy: nothing came, and accessibility shows no selection since the application took "
                        "its selection";
    const std::vector<Case> cases = {
        {"owns no selection, copies nothing", std::nullopt, std::nullopt, std::nullopt, noSelection},
        {"another application owns the selection, copies nothing", kOther, std::nullopt, std::nullopt, noSelection},
        // Remote desktops, virtual machines and Wine never take the selection, and copy slowly.
        {"never took a selection, copies nothing", std::nullopt, std::nullopt, std::nullopt, nullptr, std::nullopt,
         std::nullopt, false},
        {"never took a selection, copies late", std::nullopt, 600ms, QStringLiteral("brave"), nullptr, std::nullopt,
         std::nullopt, false},
        {"never took a selection, another application owns one, copies late", kOther, 600ms, QStringLiteral("brave"),
         nullptr, std::nullopt, std::nullopt, false},
        {"owns a selection, copies nothing", kEditor, std::nullopt, std::nullopt, nullptr},
        {"owns a selection, copies late", kEditor, 600ms, QStringLiteral("brave"), nullptr},
        {"owns no selection, copies at once", std::nullopt, 0ms, QStringLiteral("brave"), nullptr},
        // A large selection may not be read in time: that is no answer.
        {"owns a selection taken 5 s ago, text shown without a readable selection, copies late", kEditor, 600ms,
         QStringLiteral("brave"), nullptr, false, 5000ms},
    };
    capture.setCopyWait(std::chrono::milliseconds(1000));
    QObject copies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy key goes only to an editor holding a selection: one accessibility cannot read, or one
        // it shows no more of than a range (a large one, not read in time).
        editorHoldingASelection();
        primary.owner = c.selectionOwner;
        primary.takers.clear();
        if (c.tookItBefore)
            primary.takers.push_back(kEditor);
        primary.takenOver.reset();
        if (c.takenAgo)
            primary.takenOver = std::chrono::steady_clock::now() - *c.takenAgo;
        primary.ownerQuestions = 0;
        keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C && c.copiedAfter)
                QTimer::singleShot(*c.copiedAfter, &copies, [this] { clipboard.setTextFromOtherApplication("brave"); });
        };
        test::LogCapture caseLog;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        EXPECT_EQ(caseLog.lines().contains(noSelection), c.answeredEarly == noSelection);
        EXPECT_EQ(caseLog.lines().contains(stale), c.answeredEarly == stale);
        EXPECT_LE(primary.ownerQuestions, 1) << "asked once, not at every look at the clipboard";
        EXPECT_EQ(primary.reads, 0) << "its text is never read";
        capture.selectionAnchorRect();
        clipboard.synchronize();
    }
}

// What the clipboard held goes back after a copy, and the result before a paste, only while the
// clipboard holds what the copy left: a clipboard another application set meanwhile is newer, and stays.
TEST_F(SelectionCaptureTest, AClipboardAnotherApplicationSetMeanwhileIsNeverOverwritten) {
    QObject later;
    struct Case {
        const char* name;
        // Runs at the copy key; the capture's when replace is false, else the check's before the paste.
        std::function<void()> atCopy;
        bool replace;
    };
    const std::vector<Case> cases = {
        {"set while a capture that copies nothing is abandoned",
         [&] {
             clipboard.setTextFromOtherApplication(QStringLiteral("newer"));
             clipboard.synchronize();
             capture.forgetCapture();
         },
         false},
        // The server refuses our claims while the terminal's copy is newer than any time we have seen.
        {"set after the check's copy, while the result is claimed back",
         [&] {
             clipboard.setTextFromOtherApplication(QStringLiteral("brave"));
             clipboard.refusedClaims = 2;
             QTimer::singleShot(10, &later, [&] { clipboard.setTextFromOtherApplication(QStringLiteral("newer")); });
         },
         true},
        // The event loop brings both takeovers as one; the server has them in order.
        {"set right behind the check's copy, both brought together",
         [&] {
             clipboard.setTextFromOtherApplication(QStringLiteral("brave"), kEditor.value);
             clipboard.setTextFromOtherApplication(QStringLiteral("newer"), kEditor.value + 1);
         },
         true},
    };
    accessibility.trusted = true;
    windows.classes.insert(kEditor.value, {QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce4-terminal")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focus(std::nullopt);
        accessibility.focused->terminal = true;
        clipboard.setText(QStringLiteral("the user's clipboard"));
        keys.sent.clear();
        if (c.replace) {
            copyGives(QStringLiteral("brave"));
            ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
            capture.selectionAnchorRect();
            clipboard.setText(QStringLiteral("bold"));
            keys.sent.clear();
        }
        keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C)
                c.atCopy();
        };

        if (c.replace) {
            EXPECT_EQ(pasteNow(capture), PasteOutcome::clipboardTaken);
        } else {
            capture.captureSelectedText(QStringLiteral("grammar"), [](std::optional<QString>) {});
            settle(capture);
        }
        turnUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(clipboard.text(), QStringLiteral("newer"));
        EXPECT_EQ(keys.sent.size(), 1u) << "the copy key, no paste key";
    }
}

// A reader such as zathura shows no text through accessibility and binds no copy key: what it selects is
// in the primary selection only, which it goes on owning once a click has cleared its selection. Its
// selection is read there once its copy has brought nothing, unless a click came since it was taken;
// the clipboard goes back as it was.
// A window that shows no selection through accessibility (a reader such as zathura, which offers its
// selection as the primary selection only and binds no copy key, or a browser without its tree) gets no
// copy key: its primary selection is taken where made since the last press, which a click that cleared it
// is not. Only an editor holding a selection gets the copy key.
TEST_F(SelectionCaptureTest, AReadersSelectionIsReadFromThePrimarySelectionUnlessClickedAway) {
    using namespace std::chrono_literals;
    enum class Focus { noText, noElement, caret, editable, tab };
    struct Case {
        const char* name;
        Focus focus;
        std::optional<WindowId> owner;
        bool clicked;
        std::optional<QString> copied;
        std::optional<QString> captured;
    };
    const QString selected = QStringLiteral("Hello brave\r\nnew world");
    const QString read = QStringLiteral("Hello brave\nnew world");
    const std::vector<Case> cases = {
        {"a reader's selection", Focus::noText, kEditor, false, std::nullopt, read},
        {"a reader's selection, clicked away", Focus::noText, kEditor, true, std::nullopt, std::nullopt},
        {"another application's selection", Focus::noText, kOther, false, std::nullopt, std::nullopt},
        {"no element found", Focus::noElement, kEditor, false, std::nullopt, read},
        {"no element found, clicked away", Focus::noElement, kEditor, true, std::nullopt, std::nullopt},
        {"text with its caret", Focus::caret, kEditor, false, std::nullopt, read},
        {"text with its caret, clicked away", Focus::caret, kEditor, true, std::nullopt, std::nullopt},
        {"an editor holding a selection, its copy", Focus::editable, kEditor, false, QStringLiteral("copied"),
         QStringLiteral("copied")},
        {"an editor holding a selection, copying nothing", Focus::editable, kEditor, false, std::nullopt,
         std::nullopt},
        {"a tab", Focus::tab, kEditor, false, std::nullopt, std::nullopt},
    };
    capture.setCopyWait(1000ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.trusted = true;
        focus(std::nullopt);
        switch (c.focus) {
        case Focus::noText: break;
        case Focus::noElement: accessibility.focused.reset(); break;
        case Focus::caret: accessibility.focused->selectedRange = TextRange{3, 3}; break;
        case Focus::editable: editorHoldingASelection(); break;
        case Focus::tab: accessibility.focused->tabOrMenu = true; break;
        }
        primary.owner = c.owner;
        primary.text = selected;
        primary.takenOver = std::chrono::steady_clock::now() - 5s;
        primary.current = !c.clicked;
        clipboard.setTextFromOtherApplication(QStringLiteral("the user's clipboard"));
        clipboard.synchronize();
        copyGives(c.copied);
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        capture.selectionAnchorRect();
        EXPECT_EQ(keys.sent.size(), c.focus == Focus::editable ? 1u : 0u) << "the copy key to an editor alone";
        EXPECT_EQ(clipboard.text(), c.copied ? *c.copied : QStringLiteral("the user's clipboard"));
    }
}

// A copy key goes only where accessibility shows an editor holding a selection it cannot read; anywhere
// else the primary selection is taken, and only one made since the user's last press: a window that
// shows nothing may be a web terminal, whose pseudo-terminal a server process holds, an editor copies
// its caret's line when nothing is selected, and applications keep owning a selection once cleared.
TEST_F(SelectionCaptureTest, WithoutFactsThatShowACopyKeySafeOnlyASelectionMadeSinceTheLastPressIsTaken) {
    enum class Focus { untrusted, noElement, caretOnly, unreadableSelection };
    struct Case {
        const char* name;
        Focus focus;
        bool embedding;
        bool current;
        std::optional<QString> captured;
        bool copyKey;
        // The user is told why nothing was taken.
        bool told;
    };
    const QString brave = QStringLiteral("brave");
    const Case cases[] = {
        {"no accessibility, a selection made now", Focus::untrusted, false, true, brave, false, false},
        {"no accessibility, a selection older than the last press", Focus::untrusted, false, false, std::nullopt,
         false, true},
        {"a browser showing nothing, a selection made now", Focus::noElement, false, true, brave, false, false},
        {"a browser showing nothing, a selection older than the last press", Focus::noElement, false, false,
         std::nullopt, false, true},
        {"an editor showing its caret alone, its selection cleared by a click", Focus::caretOnly, false, false,
         std::nullopt, false, false},
        {"an editor showing its caret alone, a selection made now", Focus::caretOnly, false, true, brave, false,
         false},
        {"an editor showing a selection it cannot read", Focus::unreadableSelection, false, false,
         QStringLiteral("copied"), true, false},
        {"the same, another client held inside the window", Focus::unreadableSelection, true, true, brave, false,
         false},
        {"the same, its selection older than the last press", Focus::unreadableSelection, true, false, std::nullopt,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.trusted = c.focus != Focus::untrusted;
        focus(std::nullopt);
        switch (c.focus) {
        case Focus::untrusted: break;
        case Focus::noElement: accessibility.focused.reset(); break;
        case Focus::caretOnly:
            accessibility.focused->editableText = true;
            accessibility.focused->selectedRange = TextRange{3, 3};
            break;
        case Focus::unreadableSelection:
            accessibility.focused->editableText = true;
            accessibility.focused->selectedRange = TextRange{0, 5};
            break;
        }
        windows.holdingAnotherClient.clear();
        if (c.embedding)
            windows.holdingAnotherClient.insert(kEditor.value);
        primary.owner = kEditor;
        primary.text = brave;
        primary.current = c.current;
        primary.pressesBefore.clear();
        copyGives(QStringLiteral("copied"));
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), ServerTime(777)), c.captured);
        capture.selectionAnchorRect();
        EXPECT_EQ(!keys.sent.empty(), c.copyKey);
        EXPECT_EQ(capture.lastCaptureFoundNothingSelectedNow(), c.told);
        EXPECT_FALSE(capture.lastCaptureFoundAPasswordField());
        if (!c.copyKey) {
            EXPECT_EQ(primary.pressesBefore.back(), ServerTime(777)) << "the presses before the shortcut's own";
        }
    }
}

// A field that draws its text hidden is never read, whatever role it says it has: GTK 3 shows its
// mask through accessibility, GTK 4 its text, and each offers only the mask as its selection.
TEST_F(SelectionCaptureTest, AFieldThatHidesItsTextIsNeverReadWhateverItsRole) {
    const QString mask = QString(7, QChar(0x25CF));
    struct Case {
        const char* name;
        QString shown;
        std::optional<QString> offered;
        std::optional<QString> captured;
    };
    const Case cases[] = {
        {"its mask shown", mask, mask, std::nullopt},
        {"its mask shown, no selection offered", mask, std::nullopt, std::nullopt},
        {"its text shown, its mask offered", QStringLiteral("hunter2"), mask, std::nullopt},
        {"its text shown and offered", QStringLiteral("hunter2"), QStringLiteral("hunter2"), QStringLiteral("hunter2")},
        {"a mask of another length offered", QStringLiteral("hunter2"), QString(3, QChar(0x25CF)),
         QStringLiteral("hunter2")},
    };
    accessibility.trusted = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.shown);
        accessibility.focused->text = c.shown;
        accessibility.focused->selectedRange = TextRange{0, int(c.shown.size())};
        accessibility.focused->editableText = true;
        primary.owner = kEditor;
        primary.text = c.offered;
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        capture.selectionAnchorRect();
        EXPECT_EQ(capture.lastCaptureFoundAPasswordField(), !c.captured);
        EXPECT_TRUE(keys.sent.empty());
        if (!c.captured) {
            clipboard.setText(QStringLiteral("written"));
            EXPECT_EQ(pasteNow(capture), PasteOutcome::passwordField);
            EXPECT_TRUE(keys.sent.empty()) << "nothing typed into it";
        }
    }
}

TEST_F(SelectionCaptureTest, ATerminalIsNeverSentALineBreakNorAnyOtherControlCharacter) {
    // What a terminal is given goes to the program at its prompt: a line break runs what came before it.
    struct Terminal {
        const char* name;
        QStringList windowClass;
        bool terminalRole;
        qint64 process;
        Qt::Key pasteKey;
    };
    proc.addProcess(5151, {QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")});
    const Terminal terminals[] = {
        {"xterm, through its selection", {"xterm", "XTerm"}, false, 4242, Qt::Key_Insert},
        {"VTE, through its paste chord", {"xfce4-terminal", "Xfce4-terminal"}, false, 5151, Qt::Key_V},
        {"a terminal by its accessible role only", {"myterm", "MyTerm"}, true, 4242, Qt::Key_Insert},
        {"a terminal by its process only, through its selection", {"myterm", "MyTerm"}, false, 5151, Qt::Key_Insert},
    };
    struct Result {
        const char* name;
        QString text;
        bool typed;
    };
    const Result results[] = {
        {"a single line", QStringLiteral("ls -la"), true},
        {"a single line beyond ASCII", QStringLiteral("echo \u2018na\u00efve\u2019 \u4e2d\u6587"), true},
        {"two lines", QStringLiteral("echo one\ntouch created"), false},
        {"a trailing line break", QStringLiteral("ls -la\n"), false},
        {"a carriage return", QStringLiteral("ls\rrm -f x"), false},
        {"an escape that ends a bracketed paste", QStringLiteral("x\x1b[201~rm -f y"), false},
        {"a tab", QStringLiteral("ls\t-la"), false},
        {"a NUL", QString(QStringLiteral("ls")) + QChar(0) + QStringLiteral("x"), false},
        {"a DEL", QStringLiteral("ls\x7f"), false},
        {"a C1 control", QStringLiteral("ls \u009b2J"), false},
        {"a next line (C1)", QStringLiteral("ls\u0085rm -f x"), false},
        {"a line separator", QStringLiteral("ls\u2028rm -f x"), false},
        {"a paragraph separator", QStringLiteral("ls\u2029rm -f x"), false},
        {"a right-to-left override", QStringLiteral("echo \u202etxt.exe"), false},
        {"a left-to-right embedding", QStringLiteral("echo \u202ax"), false},
        {"a right-to-left isolate", QStringLiteral("echo \u2067x\u2069"), false},
        {"a first-strong isolate", QStringLiteral("echo \u2068x"), false},
        {"a right-to-left mark", QStringLiteral("ls\u200f -la"), false},
        {"a left-to-right mark", QStringLiteral("ls\u200e -la"), false},
        {"an Arabic letter mark", QStringLiteral("ls\u061c -la"), false},
        {"a zero-width space", QStringLiteral("rm\u200b -rf x"), false},
        {"a zero-width non-joiner", QStringLiteral("ls\u200c"), false},
        {"a zero-width joiner", QStringLiteral("ls\u200d"), false},
        {"a word joiner", QStringLiteral("ls\u2060 -la"), false},
        {"a byte order mark", QStringLiteral("\ufeffls -la"), false},
        {"a tag character beyond the first plane", QStringLiteral("ls \U000E0041"), false},
        // Letters that show as nothing, as a blank would.
        {"a Hangul filler", QStringLiteral("rm \u3164-rf x"), false},
        {"a Hangul choseong filler", QStringLiteral("ls\u115f -la"), false},
        {"a Hangul jungseong filler", QStringLiteral("ls\u1160 -la"), false},
        {"a halfwidth Hangul filler", QStringLiteral("ls \uffa0-la"), false},
        // Ignored by Unicode when no glyph shows them, or a blank that is no space.
        {"a braille blank", QStringLiteral("echo a\u2800"), false},
        {"a combining grapheme joiner", QStringLiteral("echo a\u034f"), false},
        {"a Khmer inherent vowel", QStringLiteral("echo a\u17b4"), false},
        {"Hangul syllables", QStringLiteral("echo \ud55c\uae00"), true},
        {"an emoji beyond the first plane", QStringLiteral("echo \U0001F600"), true},
    };
    accessibility.trusted = true;
    for (const Terminal& t : terminals) {
        for (const Result& r : results) {
            SCOPED_TRACE(std::string(t.name) + ", " + r.name);
            windows.classes.insert(kEditor.value, t.windowClass);
            windows.processIds.insert(kEditor.value, t.process);
            focus(std::nullopt);
            accessibility.focused->terminal = t.terminalRole;
            primary.owner = kEditor;
            primary.text = QStringLiteral("brave");
            copyGives(QStringLiteral("brave"));
            ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
            capture.selectionAnchorRect();
            clipboard.setText(r.text);
            keys.sent.clear();
            primary.offered.clear();
            test::LogCapture caseLog;

            EXPECT_EQ(pasteNow(capture), r.typed ? PasteOutcome::pasted : PasteOutcome::refusedByTerminal);
            const bool pasteSent = std::any_of(keys.sent.begin(), keys.sent.end(),
                                               [&](const auto& key) { return key.key == t.pasteKey; });
            EXPECT_EQ(pasteSent, r.typed);
            EXPECT_EQ(clipboard.text(), r.text) << "the result stays on the clipboard";
            if (!r.typed) {
                EXPECT_TRUE(primary.offered.empty());
                ASSERT_FALSE(caseLog.lines().isEmpty());
                EXPECT_EQ(reasonBeforeTheOutcome(caseLog), "Paste skipped: a terminal would run the line breaks or control "
                                                  "characters of the text, or hide some of it; the text stays on "
                                                  "the clipboard");
            }
        }
    }
    // An editor takes the lines as they are.
    windows.classes.insert(kEditor.value, {QStringLiteral("gedit"), QStringLiteral("Gedit")});
    windows.processIds.insert(kEditor.value, 4242);
    editorHoldingASelection();
    copyGives(QStringLiteral("brave"));
    test::LogCapture editorLog;
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"))
        << editorLog.lines().join(QLatin1Char('\n')).toStdString();
    capture.selectionAnchorRect();
    clipboard.setText(QStringLiteral("one\ntwo\tthree"));
    keys.sent.clear();
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
    ASSERT_FALSE(keys.sent.empty());
    EXPECT_EQ(keys.sent.back().key, Qt::Key_V);
}

// Users name their own window classes and new terminals appear every year: a window whose process
// holds a pseudo-terminal master is a terminal whatever its name, and one whose process cannot be looked
// at may be one. Neither gets a copy key, which could be an interrupt: its selection is read instead.
// A terminal's paste is Shift+Insert of the text offered as the selection; so is the other window's,
// once it still offers the captured text as its selection, with the text on the clipboard too, which a
// toolkit pastes with Shift+Insert (Ctrl+V would make a terminal take the next key literally). Whether
// that paste arrived is not known, and not said.
TEST_F(SelectionCaptureTest, AWindowNotKnownNotToBeATerminalGetsNoCopyKey) {
    proc.addProcess(5151, {QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")});
    enum class Is { terminal, maybeTerminal, notTerminal };
    struct Case {
        const char* name;
        std::optional<qint64> process;
        QString machine;
        Is is;
    };
    const QString here = QSysInfo::machineHostName();
    const Case cases[] = {
        {"a process that holds a pseudo-terminal master", 5151, here, Is::terminal},
        {"a process that is gone", 6161, here, Is::maybeTerminal},
        {"no process named", std::nullopt, here, Is::maybeTerminal},
        {"a client of another machine", 4242, QStringLiteral("elsewhere.invalid"), Is::maybeTerminal},
        // Nothing shows its focus: a browser showing a web terminal, whose master a server holds.
        {"a process of this machine without a terminal, its focus telling nothing", 4242, here, Is::maybeTerminal},
    };
    for (const bool trusted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (trusted ? ", trusted" : ""));
            windows.classes.insert(kEditor.value, {QStringLiteral("myterm"), QStringLiteral("Myterm")});
            windows.processIds.remove(kEditor.value);
            if (c.process)
                windows.processIds.insert(kEditor.value, *c.process);
            windows.clientMachines.insert(kEditor.value, c.machine);
            accessibility.trusted = trusted;
            focus(std::nullopt);
            primary.owner = kEditor;
            primary.text = QStringLiteral("selected");
            primary.offered.clear();
            copyGives(QStringLiteral("copied"));
            keys.sent.clear();

            EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")),
                      c.is == Is::notTerminal ? QStringLiteral("copied") : QStringLiteral("selected"));
            capture.selectionAnchorRect();
            clipboard.setText(QStringLiteral("ls -la"));
            EXPECT_EQ(pasteNow(capture),
                      c.is == Is::maybeTerminal ? PasteOutcome::pasteKeySent : PasteOutcome::pasted);
            const std::vector<FakeKeyInjector::SentKey> sent = keys.sent;
            switch (c.is) {
            case Is::terminal:
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].modifiers, Qt::ShiftModifier);
                EXPECT_EQ(sent[0].key, Qt::Key_Insert);
                EXPECT_EQ(primary.offered, std::vector<QString>({QStringLiteral("ls -la")}));
                break;
            case Is::maybeTerminal:
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].modifiers, Qt::ShiftModifier);
                EXPECT_EQ(sent[0].key, Qt::Key_Insert);
                EXPECT_EQ(primary.offered, std::vector<QString>({QStringLiteral("ls -la")}));
                EXPECT_EQ(clipboard.text(), QStringLiteral("ls -la"));
                break;
            case Is::notTerminal:
                ASSERT_EQ(sent.size(), 3u) << "the capture's copy, the check's copy, the paste";
                EXPECT_EQ(sent[2].key, Qt::Key_V);
                break;
            }
        }
    }
}

// A window that may be a terminal gets no copy key to check that its selection is still there: its
// primary selection says so, or a Replace does not paste. Nor does it get what a terminal may not.
TEST_F(SelectionCaptureTest, AWindowThatMayBeATerminalIsPastedIntoOnlyWhileItOffersTheCapturedSelection) {
    windows.processIds.remove(kEditor.value);
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QString result;
        PasteOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"still selected", [] {}, QStringLiteral("bold"), PasteOutcome::pasteKeySent},
        {"another selection", [this] { primary.text = QStringLiteral("other"); }, QStringLiteral("bold"),
         PasteOutcome::noLongerSelected},
        {"the selection taken by another application", [this] { primary.owner = kOther; }, QStringLiteral("bold"),
         PasteOutcome::noLongerSelected},
        // Cleared by a click or a key: the application goes on owning the text it had selected.
        {"cleared, still owned", [this] { primary.current = false; }, QStringLiteral("bold"),
         PasteOutcome::noLongerSelected},
        {"two lines", [] {}, QStringLiteral("echo one\ntouch created"), PasteOutcome::refusedByTerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary.owner = kEditor;
        primary.text = QStringLiteral("selected");
        primary.current = true;
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("selected"));
        capture.selectionAnchorRect();
        c.meanwhile();
        clipboard.setText(c.result);
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        EXPECT_EQ(keys.sent.size(), c.outcome == PasteOutcome::pasteKeySent ? 1u : 0u);
    }
}

// Shift+Insert into a window that may be a terminal pastes the selection or the clipboard, whichever its
// toolkit takes: both are checked once more right before the key, after the waits for the user's keys.
TEST_F(SelectionCaptureTest, AWindowThatMayBeATerminalHasBothSelectionsCheckedRightBeforeThePasteKey) {
    windows.processIds.remove(kEditor.value);
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        PasteOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, PasteOutcome::pasteKeySent},
        // Another application's clipboard is neither pasted nor overwritten, whatever it holds.
        {"the clipboard now two lines",
         [this] { clipboard.setTextFromOtherApplication(QStringLiteral("echo one\ntouch created")); },
         PasteOutcome::clipboardTaken},
        {"the clipboard now another single line",
         [this] { clipboard.setTextFromOtherApplication(QStringLiteral("ls")); }, PasteOutcome::clipboardTaken},
        {"the selection taken by another application", [this] { primary.owner = kOther; },
         PasteOutcome::selectionKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary.owner = kEditor;
        primary.text = QStringLiteral("selected");
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("selected"));
        capture.selectionAnchorRect();
        clipboard.setText(QStringLiteral("ls -la"));
        keys.sent.clear();
        // The user still holds the keys of the shortcut once the selection is offered.
        keys.modifiersHeld = true;
        QTimer::singleShot(150, [this, &c] {
            c.meanwhile();
            keys.modifiersHeld = false;
        });

        EXPECT_EQ(pasteNow(capture), c.outcome);
        EXPECT_EQ(keys.sent.size(), c.outcome == PasteOutcome::pasteKeySent ? 1u : 0u);
    }
}

// A Replace waits between its check of the text and the paste key (the selection's check, the user's
// modifier keys); the clipboard, or the selection a terminal pastes, may change meanwhile.
TEST_F(SelectionCaptureTest, ATerminalsTextIsCheckedOnceMoreRightBeforeThePasteKey) {
    accessibility.trusted = true;
    struct Case {
        const char* name;
        QStringList windowClass;
        // What another application does while the paste waits for the user's modifier keys.
        std::function<void()> meanwhile;
        PasteOutcome outcome;
        // Whether the selection is checked by a second copy before the paste.
        bool checkedByACopy = true;
    };
    const std::vector<Case> cases = {
        {"VTE, the clipboard now two lines", {"xfce4-terminal", "Xfce4-terminal"},
         [this] { clipboard.setTextFromOtherApplication(QStringLiteral("echo one\ntouch created")); },
         PasteOutcome::clipboardTaken},
        {"VTE, the clipboard now another single line", {"xfce4-terminal", "Xfce4-terminal"},
         [this] { clipboard.setTextFromOtherApplication(QStringLiteral("ls")); }, PasteOutcome::clipboardTaken},
        {"xterm, its selection taken by another application", {"xterm", "XTerm"},
         [this] { primary.owner = kOther; }, PasteOutcome::selectionKept, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.classes.insert(kEditor.value, c.windowClass);
        focus(std::nullopt);
        accessibility.focused->terminal = true;
        primary.owner = kEditor;
        primary.text = QStringLiteral("brave");
        copyGives(QStringLiteral("brave"));
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        clipboard.setText(QStringLiteral("ls -la"));
        keys.sent.clear();
        // The user still holds the keys of the shortcut once the checks are done.
        const auto holdTheKeys = [this, &c] {
            keys.modifiersHeld = true;
            QTimer::singleShot(150, [this, &c] {
                c.meanwhile();
                keys.modifiersHeld = false;
            });
        };
        keys.onKey = [this, holdTheKeys](Qt::KeyboardModifiers, Qt::Key key) {
            if (key != Qt::Key_C)
                return;
            clipboard.setTextFromOtherApplication(QStringLiteral("brave"));
            holdTheKeys();
        };
        if (!c.checkedByACopy)
            holdTheKeys();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        const bool pasteSent = std::any_of(keys.sent.begin(), keys.sent.end(), [](const auto& key) {
            return key.key == Qt::Key_V || key.key == Qt::Key_Insert;
        });
        EXPECT_EQ(pasteSent, c.outcome == PasteOutcome::pasted);
    }
}

// xterm and its family have no accessibility and their selection is all they give: the capture asks
// accessibility nothing, and the panel opens at the pointer.
TEST_F(SelectionCaptureTest, TheXtermFamilyIsCapturedWithoutAQuestionToAccessibility) {
    windows.classes.insert(kEditor.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
    accessibility.trusted = true;
    focus(QStringLiteral("never asked"));
    primary.owner = kEditor;
    primary.text = QStringLiteral("ls -l");

    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("ls -l"));
    EXPECT_EQ(capture.selectionAnchorRect(), (BottomLeftRect{639, 488, 2, 24}));
    EXPECT_EQ(accessibility.trustCalls, 0);
    EXPECT_EQ(accessibility.focusedElementCalls, 0);
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_EQ(log.lines(), QStringList({"handleSelectionHotkey(grammar) called",
                                        "Accessibility not asked: a terminal of the xterm family has none",
                                        "Falling back to clipboard...", "Clipboard text: ls -l",
                                        "Anchor: pointer (640.0, 500.0)"}));
}

// The panel opened by its own shortcut, with the clipboard or a history entry: Replace pastes into
// whatever is frontmost, and that window gets the checks a captured one gets.
TEST_F(SelectionCaptureTest, AReplaceWithoutACaptureChecksTheFrontmostWindowAsACapturedOne) {
    accessibility.trusted = true;
    struct Case {
        const char* name;
        std::optional<WindowId> frontmost;
        QStringList windowClass;
        // The focused element: nullopt, none found; otherwise whether it is a page tab or a menu.
        std::optional<bool> tabOrMenu;
        bool terminalRole;
        QString text;
        PasteOutcome outcome;
        std::vector<Qt::Key> keys;
        bool editable = false;
    };
    const QString twoLines = QStringLiteral("echo one\ntouch created");
    const QString oneLine = QStringLiteral("ls -la");
    const QStringList editor{QStringLiteral("gedit"), QStringLiteral("Gedit")};
    // Its process holds a pseudo-terminal master for its terminal panel.
    const QStringList geany{QStringLiteral("geany"), QStringLiteral("Geany")};
    const std::vector<Case> cases = {
        {"a text field", kEditor, editor, false, false, twoLines, PasteOutcome::pasted, {Qt::Key_V}, true},
        // Nothing shows it is no terminal: a web terminal's window tells no more.
        {"no element found", kEditor, editor, std::nullopt, false, twoLines, PasteOutcome::refusedByTerminal, {}},
        {"a page tab", kEditor, editor, true, false, oneLine, PasteOutcome::noTextField, {}},
        {"a menu, without a window", std::nullopt, {}, true, false, oneLine, PasteOutcome::noTextField, {}},
        {"xterm, two lines", kEditor, {"xterm", "XTerm"}, std::nullopt, false, twoLines,
         PasteOutcome::refusedByTerminal, {}},
        {"xterm, one line", kEditor, {"xterm", "XTerm"}, std::nullopt, false, oneLine, PasteOutcome::pasted,
         {Qt::Key_Insert}},
        {"VTE by its class, two lines", kEditor, {"lxterminal", "Lxterminal"}, false, false, twoLines,
         PasteOutcome::refusedByTerminal, {}},
        {"a terminal by its role, two lines", kEditor, {"myterm", "MyTerm"}, false, true, twoLines,
         PasteOutcome::refusedByTerminal, {}},
        {"a terminal by its role, without a window", std::nullopt, {}, false, true, twoLines,
         PasteOutcome::refusedByTerminal, {}},
        {"a terminal's view without text of its own (qterminal), one line", kEditor,
         {"qterminal", "qterminal"}, false, false, oneLine, PasteOutcome::pasted, {Qt::Key_V}},
        {"a terminal by its role, one line", kEditor, {"myterm", "MyTerm"}, false, true, oneLine,
         PasteOutcome::pasted, {Qt::Key_Insert}},
        // Without a capture no selection shows that the text is an editor's and not a terminal's input.
        {"an editor with a terminal panel, the focus in its text, two lines", kEditor, geany, false, false, twoLines,
         PasteOutcome::refusedByTerminal, {}, true},
        {"an editor with a terminal panel, the focus in the panel, two lines", kEditor, geany, false, true, twoLines,
         PasteOutcome::refusedByTerminal, {}},
    };
    proc.addProcess(5151, {QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.active = c.frontmost;
        windows.classes.insert(kEditor.value, c.windowClass);
        const bool holdsMaster = c.windowClass == geany || c.windowClass.contains(QStringLiteral("qterminal")) ||
                                 c.windowClass.contains(QStringLiteral("lxterminal"));
        windows.processIds.insert(kEditor.value, holdsMaster ? 5151 : 4242);
        if (c.tabOrMenu) {
            focus(std::nullopt);
            accessibility.focused->tabOrMenu = *c.tabOrMenu;
            accessibility.focused->terminal = c.terminalRole;
            accessibility.focused->editableText = c.editable;
        } else {
            accessibility.focused.reset();
        }
        capture.forgetCapture();
        primary.owner.reset();
        primary.offered.clear();
        clipboard.setText(c.text);
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        std::vector<Qt::Key> sent;
        for (const auto& chord : keys.sent)
            sent.push_back(chord.key);
        EXPECT_EQ(sent, c.keys);
        EXPECT_EQ(clipboard.text(), c.text) << "the result stays on the clipboard";
        EXPECT_TRUE(windows.activations.empty()) << "no window is brought forward";
    }
}

// A shortcut pressed during a capture or the check before a paste ends that and captures afresh; a Replace
// asked for meanwhile is told once the capture has ended.
TEST_F(SelectionCaptureTest, AShortcutDuringACaptureOrACheckCapturesAfreshAndAReplaceIsToldWhenItEnds) {
    QObject copies;
    const auto slowCopy = [this, &copies](const QString& text) {
        editorHoldingASelection();
        primary.owner = kEditor; // with its selection
        keys.onKey = [this, &copies, text](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C)
                QTimer::singleShot(100, &copies, [this, text] { clipboard.setTextFromOtherApplication(text); });
        };
    };
    struct Case {
        const char* name;
        std::function<void()> startWaiting;
    };
    const std::vector<Case> cases = {
        {"the capture's copy",
         [&] {
             slowCopy(QStringLiteral("brave"));
             capture.captureSelectedText(QStringLiteral("grammar"), [](std::optional<QString>) {});
         }},
        {"the copy that checks the selection before Replace pastes",
         [&] {
             editorHoldingASelection();
             copyGives(QStringLiteral("brave"));
             ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
             capture.selectionAnchorRect();
             slowCopy(QStringLiteral("brave"));
             clipboard.setText(QStringLiteral("bold"));
             capture.simulatePaste();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.startWaiting();
        ASSERT_TRUE(capture.isRunning());

        std::vector<std::optional<QString>> captured;
        std::vector<PasteOutcome> pastes;
        capture.captureSelectedText(QStringLiteral("translation"),
                                    [&](std::optional<QString> text) { captured.push_back(std::move(text)); });
        capture.simulatePaste([&](PasteOutcome outcome) { pastes.push_back(outcome); });
        EXPECT_TRUE(captured.empty()) << "neither dropped nor answered before the new capture is over";
        EXPECT_TRUE(pastes.empty());

        ASSERT_TRUE(settle(capture));
        EXPECT_EQ(captured, std::vector<std::optional<QString>>({QStringLiteral("brave")}));
        EXPECT_EQ(pastes, std::vector<PasteOutcome>({PasteOutcome::interrupted}));
        capture.selectionAnchorRect();
    }
}

TEST_F(SelectionCaptureTest, EveryWaitKeepsTheEventLoopTurning) {
    // Each wait on the desktop lasts until a timer of the event loop ends it: a capture or paste that
    // blocked the thread would wait to its limit and never see the timer's change.
    accessibility.trusted = true;
    const auto endsAfter = [](std::function<void()> change) { QTimer::singleShot(150, std::move(change)); };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"the user's modifier keys",
         [&] {
             editorHoldingASelection();
             copyGives(QStringLiteral("brave"));
             keys.modifiersHeld = true;
             endsAfter([this] { keys.modifiersHeld = false; });
         },
         [&] { EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave")); }},
        {"a slow copy",
         [&] {
             editorHoldingASelection();
             capture.setCopyWait(SelectionCapture::kCopyWait);
             primary.owner = kEditor; // with its selection
             keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key) {
                 endsAfter([this] { clipboard.setTextFromOtherApplication(QStringLiteral("brave")); });
             };
         },
         [&] { EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave")); }},
        {"a window manager slow to activate",
         [&] {
             focus(QStringLiteral("brave"));
             captureNow(capture, QStringLiteral("grammar"));
             clipboard.setText(QStringLiteral("bold"));
             windows.active = kOther;
             windows.activatesLater = true;
             endsAfter([this] { windows.active = kEditor; });
         },
         [&] { EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted); }},
        {"an application slow to report its selection again",
         [&] {
             focus(QStringLiteral("brave"));
             captureNow(capture, QStringLiteral("grammar"));
             clipboard.setText(QStringLiteral("bold"));
             accessibility.focused->selectedText = std::nullopt;
             endsAfter([this] { accessibility.focused->selectedText = QStringLiteral("brave"); });
         },
         [&] { EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.activatesLater = false;
        keys.onKey = nullptr;
        c.prepare();
        keys.sent.clear();
        c.run();
        for (const auto& key : keys.sent)
            EXPECT_FALSE(key.modifiersHeld) << "a key went out before the user let go of the shortcut";
    }
}

// Accessibility that answers elsewhere than the main thread, as the accessibility reader does, with an
// application that answers the search for its focused element only once the main thread has turned its
// event loop.
class SlowThreadedAccessibility : public FakeAccessibility {
public:
    SlowThreadedAccessibility() { m_thread.setMaxThreadCount(1); }
    ~SlowThreadedAccessibility() override { m_thread.waitForDone(); }

    void post(std::function<void()> work) override { m_thread.start(std::move(work)); }
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            askedOnTheMainThread = true;
        std::unique_lock lock(m_mutex);
        // Bounded, so that a capture that blocks the main thread ends and fails instead of hanging.
        answeredAfterTheLoopTurned =
            m_turned.wait_for(lock, std::chrono::seconds(5), [this] { return m_loopTurned; }) || answeredAfterTheLoopTurned;
        return FakeAccessibility::focusedElement(processId);
    }
    void loopTurned() {
        std::lock_guard lock(m_mutex);
        m_loopTurned = true;
        m_turned.notify_all();
    }

    std::atomic<bool> askedOnTheMainThread = false;
    std::atomic<bool> answeredAfterTheLoopTurned = false;

private:
    QThreadPool m_thread;
    std::mutex m_mutex;
    std::condition_variable m_turned;
    bool m_loopTurned = false;
};

TEST(SelectionCaptureThreads, AccessibilityQuestionsLeaveTheEventLoopTurning) {
    struct Case {
        const char* name;
        std::optional<QString> selected;
        std::optional<QString> captured;
    };
    const std::vector<Case> cases = {
        {"the selection read through accessibility", QStringLiteral("brave"), QStringLiteral("brave")},
        {"an editor holding a selection it does not show, then the copy", std::nullopt, QStringLiteral("copied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowThreadedAccessibility accessibility;
        accessibility.trusted = true;
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->editableText = true;
        accessibility.focused->selectedText = c.selected;
        accessibility.focused->selectedRange = TextRange{6, 11};
        accessibility.focused->rangeBounds = ApplicationRect{100, 100, 40, 18};
        FakeClipboard clipboard;
        FakePrimarySelection primary;
        FakeKeyInjector keys;
        keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C)
                clipboard.setTextFromOtherApplication(QStringLiteral("copied"));
        };
        FakeWindowManager windows;
        windows.active = kEditor;
        windows.processIds.insert(kEditor.value, 4242);
        test::ProcFolder proc;
        proc.addProcess(4242, {QStringLiteral("/dev/null")});
        FakeScreenInfo screens;
        screens.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
        AccessibilityReaderClient service{accessibility, windows, screens};
        SelectionCapture capture{service, clipboard, primary, keys, windows, screens, proc.path()};
        QTimer::singleShot(0, [&] { accessibility.loopTurned(); });

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured);
        EXPECT_EQ(capture.selectionAnchorRect(), (BottomLeftRect{100, 962, 40, 18}));
        EXPECT_FALSE(accessibility.askedOnTheMainThread);
        EXPECT_TRUE(accessibility.answeredAfterTheLoopTurned);
    }
}

TEST_F(SelectionCaptureTest, AnchorFallsBackInOrder) {
    struct Case {
        const char* name;
        std::optional<ApplicationRect> selectionBounds;
        std::optional<ApplicationRect> frame;
        BottomLeftRect expected;
        const char* logLine;
    };
    // The pointer is at (640, 500) bottom-left, that is y = 580 from the top of the 1080-high screen.
    const std::vector<Case> cases = {
        {"selection bounds", ApplicationRect{100, 0, 300, 20}, ApplicationRect{0, 0, 700, 500},
         BottomLeftRect{100, 1060, 300, 20}, "Anchor: selection bounds (100.0, 1060.0, 300.0, 20.0)"},
        {"pointer inside the focused element", std::nullopt, ApplicationRect{200, 400, 600, 300},
         BottomLeftRect{200, 488, 600, 24}, "Anchor: pointer line inside focused element (200.0, 380.0, 600.0, 300.0)"},
        {"pointer outside the focused element", ApplicationRect{100, 0, 0, 20}, ApplicationRect{1000, 100, 300, 30},
         BottomLeftRect{1000, 950, 300, 30}, "Anchor: focused element (1000.0, 950.0, 300.0, 30.0)"},
        {"a 1200-point-wide web area", std::nullopt, ApplicationRect{0, 0, 1200, 500},
         BottomLeftRect{639, 488, 2, 24}, "Anchor: pointer (640.0, 500.0)"},
        {"a frame off every screen", std::nullopt, ApplicationRect{-900, 100, 300, 30},
         BottomLeftRect{639, 488, 2, 24}, "Anchor: pointer (640.0, 500.0)"},
    };
    accessibility.trusted = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focus(std::nullopt);
        accessibility.focused->selectedRange = TextRange{0, 5};
        accessibility.focused->rangeBounds = c.selectionBounds;
        accessibility.focused->frame = c.frame;
        test::LogCapture caseLog;
        ASSERT_TRUE(test::readNow(service));
        EXPECT_EQ(capture.selectionAnchorRect(), c.expected);
        EXPECT_EQ(caseLog.lines(), QStringList({c.logLine}));
    }
}

TEST_F(SelectionCaptureTest, AnchorNudgesChromiumOnceAndDoesNotReadTheBoundsAgain) {
    QTemporaryDir chromiumProc;
    QDir().mkpath(chromiumProc.filePath("99"));
    QFile(chromiumProc.filePath("chrome")).open(QIODevice::WriteOnly);
    QFile(chromiumProc.filePath("chrome_100_percent.pak")).open(QIODevice::WriteOnly);
    QFile::link(chromiumProc.filePath("chrome"), chromiumProc.filePath("99/exe"));
    windows.processIds.insert(kEditor.value, 99);
    AccessibilityReaderClient chromiumAware(accessibility, windows, screens, chromiumProc.path());
    SelectionCapture chromiumCapture(chromiumAware, clipboard, primary, keys, windows, screens);

    accessibility.trusted = true;
    focus(std::nullopt);
    accessibility.focused->selectedRange = TextRange{0, 5};
    accessibility.focused->frame = ApplicationRect{0, 0, 1200, 800};
    ASSERT_TRUE(test::readNow(chromiumAware));
    EXPECT_EQ(chromiumCapture.selectionAnchorRect(), (BottomLeftRect{639, 488, 2, 24}));
    EXPECT_EQ(accessibility.enableCalls, 1);
    EXPECT_EQ(log.lines(), QStringList({"Anchor: no geometry, nudged Chromium accessibility",
                                        "Anchor: pointer (640.0, 500.0)"}));
    EXPECT_EQ(accessibility.focusedElementCalls, 1) << "one search for bounds, caret and frame";
}

} // namespace

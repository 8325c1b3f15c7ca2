// Capture against real applications from the distribution, as a user meets them: a stock xterm, a Qt 5
// editor, Chromium and GTK 3 windows. The key injector passes keys on and records them, so "no key was sent"
// is observable; Replace is checked by reading the document back.
// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "capture/SelectionCapture.h"

#include "DesktopClients.h"
#include "CaptureRuns.h"
#include "LogCapture.h"
#include "RecordingKeyInjector.h"
#include "ServerTimeNow.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"
#include "platform/atspi/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QProcess>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <iostream>
#include <thread>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;
using namespace std::chrono_literals;

namespace {

const QString kSentence = QStringLiteral("Hello brave new world");
// How long the test's own view waits for one answer from a loaded application.
constexpr std::chrono::milliseconds kPatientCall{5000};
const QString kTwoLines = QStringLiteral("Hello brave new world\nsecond line here");
const QString kEmoji = QStringLiteral("\U0001F600");
const QString kEmojiSentence = QStringLiteral("Hello ") + kEmoji + QStringLiteral(" world");
using Chord = RecordingKeyInjector::Chord;

class RealClientCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The clients read the switch when they start, so it goes first.
        ASSERT_TRUE(test::switchAccessibilityOn(service));
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        // A copy that arrives counts however loaded the machine is; it is taken as soon as it is there.
        capture.setCopyWait(5s);
        // Our test windows select by command, which leaves the primary selection alone.
        capture.setNothingSelectedWait(5s);
    }

    // What a press of Replace does before the paste. That press gives the program a fresh X time;
    // here the last time it saw may be older than the application's copy, whose ownership then
    // outranks ours until the event that tells of it is read, so the text is put there again until
    // the clipboard is really ours.
    bool putOnClipboard(const QString& text) {
        return eventually([&] {
            platform.clipboard->setText(text);
            return QGuiApplication::clipboard()->ownsClipboard() && platform.clipboard->text() == text;
        });
    }

    // A row of qterminal captured and the result put on the clipboard for its Replace, with another
    // application ready to take the clipboard ("own") with its text "newer".
    // A row dragged over in the terminal, as its primary selection holds it. A terminal that has just
    // come up may not take the pointer yet on a loaded machine: dragged again.
    std::optional<QString> selectARow(QterminalClient& terminal) {
        const WindowId window = *terminal.window();
        std::optional<QString> selected;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt)
            selected = terminal.selectARow(*platform.windows,
                                           [&] { return test::primaryTextOf(*platform.primarySelection, window); });
        return selected;
    }

    void captureATerminalRowBesideAnotherClipboardOwner(std::unique_ptr<QterminalClient>& terminal,
                                                        std::unique_ptr<TextWindowClient>& other) {
        terminal = QterminalClient::start(kSentence);
        ASSERT_TRUE(terminal->waitReady(*platform.windows));
        other = TextWindowClient::startProgram(QStringLiteral(VONTEL_TEST_CLIPBOARD_OWNER),
                                               {QStringLiteral("--text"), QStringLiteral("newer")});
        ASSERT_TRUE(other->waitReady());
        const std::optional<QString> selected = selectARow(*terminal);
        ASSERT_TRUE(selected.has_value());
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), selected);
        capture.selectionAnchorRect();
        ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
    }

    // On a busy machine two clicks can arrive too far apart to count as one double click: click again.
    bool selectFirstWord(XtermClient& terminal, const QString& word) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!terminal.doubleClickFirstWord())
                return false;
            const bool selected = eventually(
                [&] { return test::primaryTextOf(*platform.primarySelection, WindowId{terminal.windowId()}) == word; },
                std::chrono::seconds(3));
            eventually([] { return false; }, 600ms); // the next double click is not a third click of this one
            if (selected)
                return true;
        }
        return false;
    }

    // Keys typed before an application just come up takes them are lost, for seconds on a loaded
    // machine, and at times only the first few of them: select again until the selection shows.
    static bool selectUntilShown(const std::function<bool()>& select, const std::function<bool()>& shown) {
        return eventually([&] { return select() && eventually(shown, std::chrono::seconds(3)); },
                          std::chrono::seconds(20));
    }

    // Until the editor's focused element shows the selection; when it never does, what held the focus.
    template <typename Editor>
    ::testing::AssertionResult selectOnFirstLineUntilShown(Editor& editor, int start, int end,
                                                           const QString& expected) {
        const auto shown = [&] {
            const auto element = inspector.focusedElement(editor.processId());
            return element && element->selectedText() == expected;
        };
        if (selectUntilShown([&] { return editor.selectOnFirstLine(start, end); }, shown))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << focusSeen(editor.processId()).toStdString();
    }

    QString focusSeen(qint64 processId) {
        QString seen;
        if (const auto element = inspector.focusedElement(processId)) {
            const int size = element->characterCount().value_or(0);
            seen = QStringLiteral("the focused element holds \"%1\", \"%2\" selected")
                       .arg(element->text(TextRange{0, size}).value_or(QStringLiteral("(no text)")),
                            element->selectedText().value_or(QString()));
        } else {
            seen = QStringLiteral("no focused element");
        }
        return seen + QStringLiteral("; the keyboard's window: ") + windowNameOf(QStringLiteral("getwindowfocus"));
    }

    // The name of the window xdotool's command finds (getactivewindow, getwindowfocus).
    static QString windowNameOf(const QString& command) {
        QProcess name;
        name.start(QStringLiteral("xdotool"), {command, QStringLiteral("getwindowname")});
        return name.waitForFinished(3000) ? QString::fromUtf8(name.readAllStandardOutput()).trimmed() : QString();
    }

    void expectClipboardUntouched() {
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), QStringLiteral("the user's clipboard"));
    }

    CapturePlatform platform = CapturePlatform::create(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    // Looks at the clients' elements in this process, as the reader does in its own.
    AtspiAccessibility inspector;
    RecordingKeyInjector keys{*platform.keys};
    AccessibilityReaderClient service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                             *platform.screens};
};

TEST_F(RealClientCaptureTest, XtermKeepsItsProgramAndGivesItsSelectionAndThePasteBack) {
    auto xterm = XtermClient::start(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    ASSERT_TRUE(xterm->doubleClickColumn(8));

    // xterm is not accessible, and not asked: the word comes from its primary selection.
    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
    EXPECT_EQ(log.lines(), QStringList({"handleSelectionHotkey(grammar) called",
                                        "Accessibility not asked: a terminal of the xterm family has none",
                                        "Falling back to clipboard...", "Clipboard text: brave"}));
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();

    // A click clears the highlight but not the ownership: a selection older than the user's last press is
    // not what is selected now, and the Replace still goes where the word was taken from.
    eventually([] { return false; }, 600ms); // not a third click of the double click
    ASSERT_TRUE(xterm->clickColumn(30));
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt);
    EXPECT_TRUE(capture.lastCaptureFoundNothingSelectedNow());

    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
    pasteNow(capture);
    EXPECT_TRUE(eventually([&] { return xterm->received() == QStringLiteral("bold"); }))
        << "received: " << xterm->received().toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ShiftModifier, Qt::Key_Insert}}));
    EXPECT_TRUE(xterm->programIsAlive()) << "a chord read as ^C would have killed it";
}

// The selection is read as it was when the shortcut was pressed: xterm refuses a request older than its
// selection, so a word selected after the press is not taken for what the user meant.
TEST_F(RealClientCaptureTest, XtermGivesTheSelectionItHadAtTheShortcutsPress) {
    auto xterm = XtermClient::start(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    const std::optional<ServerTime> before = serverTimeNow();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(xterm->doubleClickColumn(8));
    ASSERT_TRUE(eventually(
        [&] { return test::primaryTextOf(*platform.primarySelection, WindowId{xterm->windowId()}) == "brave"; }));

    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), before), std::nullopt) << "selected after the press";
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();
}

TEST_F(RealClientCaptureTest, XtermWithNothingSelectedGetsNoKeyAndGivesNothing) {
    auto xterm = XtermClient::start(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));

    EXPECT_EQ(captureNow(capture, QStringLiteral("translation"), serverTimeNow()), std::nullopt);
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_TRUE(xterm->programIsAlive());
    EXPECT_EQ(xterm->received(), QString());
    expectClipboardUntouched();
}

// Nothing in a terminal is replaced: a paste types at the prompt, and dash, without bracketed paste, runs
// every line it is given. A result of several lines stays on the clipboard; one line is typed, not run.
TEST_F(RealClientCaptureTest, ReplaceIntoAShellInXtermRunsNothing) {
    auto xterm = XtermClient::startShell(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    // On a busy machine the two clicks can arrive too far apart to count as one double click: click again.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        ASSERT_TRUE(xterm->doubleClickColumn(8));
        selected = eventually(
            [&] { return test::primaryTextOf(*platform.primarySelection, WindowId{xterm->windowId()}) == QStringLiteral("brave"); },
            std::chrono::seconds(3));
        eventually([] { return false; }, 600ms); // the next double click is not a third click of this one
    }
    ASSERT_TRUE(selected);
    QTemporaryDir dir;
    const QString created = dir.filePath(QStringLiteral("created"));
    const QString typed = dir.filePath(QStringLiteral("typed"));
    struct Case {
        const char* name;
        QString result;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"two lines, the second would create a file",
         QStringLiteral("echo first-line-ran\ntouch ") + created + QStringLiteral("\n"), PasteOutcome::refusedByTerminal},
        {"one line and a carriage return", QStringLiteral("touch ") + created + QStringLiteral("\r"),
         PasteOutcome::refusedByTerminal},
        {"one line", QStringLiteral("touch ") + typed, PasteOutcome::pasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        ASSERT_TRUE(putOnClipboard(c.result));
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        eventually([] { return false; }, 500ms); // what the shell was given has run by now
        EXPECT_FALSE(QFile::exists(created));
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), c.result) << "the result stays on the clipboard";
        EXPECT_EQ(keys.sent.empty(), c.outcome != PasteOutcome::pasted);
    }
    // The line was typed at the prompt and waits there for the user's Return.
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(typed); }));
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_TRUE(xterm->programIsAlive());
}

// A key pressed right after the Replace (Escape, to close what is already closed) reaches the terminal
// before the paste key would: bash then takes the bracketed paste as keys of its own, however long
// after, and shows "[200~" at its prompt. The paste does not go in among the user's keys; the result stays
// on the clipboard. Without a key, the line is typed at the prompt whole and runs on Return.
TEST_F(RealClientCaptureTest, AKeyPressedRightAfterReplaceKeepsThePasteOutOfBash) {
    auto xterm = XtermClient::startBash(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    // The paste took the primary selection: each case selects the word again.
    const auto selectBrave = [&] {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!xterm->doubleClickColumn(8))
                return false;
            const bool selected = eventually(
                [&] {
                    return test::primaryTextOf(*platform.primarySelection, WindowId{xterm->windowId()}) ==
                           QStringLiteral("brave");
                },
                std::chrono::seconds(3));
            eventually([] { return false; }, 600ms); // the next double click is not a third click of this one
            if (selected)
                return true;
        }
        return false;
    };
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // What the user presses right after the Replace.
        QStringList keys;
        PasteOutcome outcome;
    };
    // The Escape last: bash holds it as the start of a key until the next one comes.
    const Case cases[] = {
        {"no key", {}, PasteOutcome::pasted},
        {"Escape", {QStringLiteral("Escape")}, PasteOutcome::keysPressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ran = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString result = QStringLiteral("touch ") + ran;
        ASSERT_TRUE(selectBrave());
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        ASSERT_TRUE(putOnClipboard(result));
        keys.sent.clear();
        const std::uint64_t before = capture.userKeyPresses();
        if (!c.keys.isEmpty()) {
            ASSERT_TRUE(typeKeys(c.keys));
        }

        const PasteOutcome outcome = runToEnd<PasteOutcome>(
            capture, [&](auto done) { capture.simulatePaste(std::move(done), result, before); });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(keys.sent.empty(), c.outcome != PasteOutcome::pasted);
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), result) << "the result stays on the clipboard";
        if (c.outcome == PasteOutcome::pasted) {
            eventually([] { return false; }, 500ms); // xterm has asked for the selection and typed it by now
            ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
            EXPECT_TRUE(eventually([&] { return QFile::exists(ran); })) << "the line typed at the prompt ran";
        }
    }
    EXPECT_TRUE(xterm->programIsAlive());
}

// A line wider than the terminal wraps onto the next row as it is typed at the prompt, and a trailing
// blank shows as nothing: the paste is still seen to arrive, and the user is not told it did not.
TEST_F(RealClientCaptureTest, ALineWiderThanLxterminalIsSeenToArrive) {
    auto terminal = LxterminalClient::start(kSentence);
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    const QString words = QStringLiteral("# brave new world");
    const QString cases[] = {words.repeated(10), words + QStringLiteral(" "), words.repeated(10) + QStringLiteral(" ")};
    for (const QString& line : cases) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(putOnClipboard(line));
        test::LogCapture log;
        EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    }
}

// LXTerminal (VTE) pastes with Ctrl+Shift+V whatever the program at its prompt: a Replace from a panel
// opened without a capture goes to it as the frontmost window.
TEST_F(RealClientCaptureTest, ReplaceIntoAShellInLxterminalRunsNothing) {
    auto terminal = LxterminalClient::start(kSentence);
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    const QString created = terminal->directory() + QStringLiteral("/created");
    const QString typed = terminal->directory() + QStringLiteral("/typed");
    struct Case {
        const char* name;
        QString result;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"two lines, the second would create a file",
         QStringLiteral("echo first-line-ran\ntouch ") + created + QStringLiteral("\n"), PasteOutcome::refusedByTerminal},
        {"one line and an escape", QStringLiteral("touch ") + created + QStringLiteral("\x1b[201~"),
         PasteOutcome::refusedByTerminal},
        {"one line", QStringLiteral("touch ") + typed, PasteOutcome::pasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(putOnClipboard(c.result));
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        eventually([] { return false; }, 500ms); // what the shell was given has run by now
        EXPECT_FALSE(QFile::exists(created));
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), c.result) << "the result stays on the clipboard";
        const std::vector<Chord> paste{{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V}};
        EXPECT_EQ(keys.sent, c.outcome == PasteOutcome::pasted ? paste : std::vector<Chord>());
    }
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(typed); }));
    EXPECT_FALSE(QFile::exists(created));
}

// Terminals that no class list of the program names, each known by its process, which holds a
// pseudo-terminal master: no key that could interrupt the program at its prompt, the selection read
// from the primary selection, and the paste typed with Shift+Insert.
class UnlistedTerminalTest : public RealClientCaptureTest, public ::testing::WithParamInterface<Terminal> {};

const QString kFirstWord = QStringLiteral("Selectedword");
const QString kFirstWordSentence = kFirstWord + QStringLiteral(" and the rest");

TEST_P(UnlistedTerminalTest, KeepsItsProgramAndGivesItsSelectionAndThePasteBack) {
    auto terminal = XtermClient::start(kFirstWordSentence, GetParam());
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    ASSERT_TRUE(selectFirstWord(*terminal, kFirstWord));

    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), kFirstWord);
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty()) << "no copy key: it could be the terminal's interrupt";
    EXPECT_TRUE(terminal->programIsAlive());
    expectClipboardUntouched();

    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
    EXPECT_TRUE(eventually([&] { return terminal->received() == QStringLiteral("bold"); }))
        << "received: " << terminal->received().toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ShiftModifier, Qt::Key_Insert}}));
    EXPECT_TRUE(terminal->programIsAlive());
}

// dash, without bracketed paste, runs every line it is given: a result of several lines, or one that
// hides some of what it types, stays on the clipboard; one line is typed, not run.
TEST_P(UnlistedTerminalTest, ReplaceIntoAShellRunsNothing) {
    auto terminal = XtermClient::startShell(kFirstWordSentence, GetParam());
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    ASSERT_TRUE(selectFirstWord(*terminal, kFirstWord));
    const QString created = terminal->directory() + QStringLiteral("/created");
    const QString typed = terminal->directory() + QStringLiteral("/typed");
    struct Case {
        const char* name;
        QString result;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"two lines, the second would create a file",
         QStringLiteral("echo first-line-ran\ntouch ") + created + QStringLiteral("\n"), PasteOutcome::refusedByTerminal},
        {"a line separator", QStringLiteral("echo first-line-ran\u2028touch ") + created,
         PasteOutcome::refusedByTerminal},
        {"a right-to-left override", QStringLiteral("touch ") + created + QStringLiteral(" #\u202e"),
         PasteOutcome::refusedByTerminal},
        {"one line", QStringLiteral("touch ") + typed, PasteOutcome::pasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), kFirstWord);
        capture.selectionAnchorRect();
        ASSERT_TRUE(putOnClipboard(c.result));
        keys.sent.clear();

        EXPECT_EQ(pasteNow(capture), c.outcome);
        eventually([] { return false; }, 500ms); // what the shell was given has run by now
        EXPECT_FALSE(QFile::exists(created));
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), c.result) << "the result stays on the clipboard";
        const std::vector<Chord> paste{{Qt::ShiftModifier, Qt::Key_Insert}};
        EXPECT_EQ(keys.sent, c.outcome == PasteOutcome::pasted ? paste : std::vector<Chord>());
    }
    // The line was typed at the prompt and waits there for the user's Return.
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(typed); }));
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_TRUE(terminal->programIsAlive());
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, UnlistedTerminalTest,
                         ::testing::Values(Terminal::xtermOwnClass, Terminal::pterm,
                                           Terminal::ptermAsDefaultTerminal, Terminal::kittyOwnClass,
                                           Terminal::alacrittyOwnClass),
                         [](const ::testing::TestParamInfo<Terminal>& info) {
                             switch (info.param) {
                             case Terminal::xterm: return std::string("Xterm");
                             case Terminal::xtermOwnClass: return std::string("XtermWithItsOwnClass");
                             case Terminal::pterm: return std::string("Pterm");
                             case Terminal::ptermAsDefaultTerminal: return std::string("PtermAsTheDefaultTerminal");
                             case Terminal::kittyOwnClass: return std::string("KittyWithItsOwnClass");
                             case Terminal::alacrittyOwnClass: return std::string("AlacrittyWithItsOwnClass");
                             case Terminal::xtermThroughXtrace: return std::string("XtermThroughXtrace");
                             case Terminal::stInGtkSocket: return std::string("StInAGtkSocket");
                             }
                             return std::string();
                         });

// A web terminal in Chromium: its pseudo-terminal is the server's, not the browser's, and its keys go to
// cat. As Debian starts Chromium, without its accessibility, the window shows nothing; with it, the focus
// is the page's text area that takes the keys. Either way no key goes out, and the user is told why
// nothing was taken where nothing showed what is selected.
TEST_F(RealClientCaptureTest, AWebTerminalInABrowserKeepsItsProgram) {
    for (const bool accessible : {false, true}) {
        SCOPED_TRACE(accessible ? "with Chromium's accessibility" : "as Debian starts Chromium");
        auto terminal = WebTerminalClient::start(kFirstWordSentence, accessible);
        ASSERT_TRUE(terminal->waitReady(*platform.windows));
        keys.sent.clear();
        for (int press = 0; press < 3; ++press) {
            test::LogCapture log;
            EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt)
                << log.lines().join(QLatin1Char('\n')).toStdString();
            capture.selectionAnchorRect();
            if (!accessible) {
                EXPECT_TRUE(capture.lastCaptureFoundNothingSelectedNow()) << "the user is told why";
            }
        }
        EXPECT_TRUE(keys.sent.empty()) << "a copy key would reach cat as its interrupt";
        eventually([] { return false; }, 300ms); // an interrupt takes a moment to end the program
        EXPECT_TRUE(terminal->programIsAlive());
        EXPECT_FALSE(terminal->received().contains(QChar(3)));
        expectClipboardUntouched();
    }
}

// st held in a GTK 3 window through XEmbed: the keys go to the host's window, which hands them on to st,
// and the host's process holds no pseudo-terminal. Nothing that another client inside the window may read
// as its interrupt goes out, whatever the host's accessibility says.
TEST_F(RealClientCaptureTest, ATerminalHeldInAnotherApplicationsWindowKeepsItsProgram) {
    auto terminal = XtermClient::start(kFirstWordSentence, Terminal::stInGtkSocket);
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    ASSERT_TRUE(selectFirstWord(*terminal, kFirstWord));

    for (int press = 0; press < 3; ++press) {
        const std::optional<QString> captured = captureNow(capture, QStringLiteral("grammar"), serverTimeNow());
        capture.selectionAnchorRect();
        EXPECT_TRUE(captured || capture.lastCaptureFoundNothingSelectedNow()) << "nothing taken, and said why";
    }
    EXPECT_TRUE(keys.sent.empty()) << "no copy key: it would reach the terminal";
    eventually([] { return false; }, 300ms); // an interrupt takes a moment to end the program
    EXPECT_TRUE(terminal->programIsAlive());
    expectClipboardUntouched();
}

// Through an X proxy the server names the proxy's process, which holds no pseudo-terminal master, and
// not the one the window says made it (ssh -X is the same): what the window is cannot be told, so it
// gets no copy key, its selection is read from the primary selection, and its paste is a single line
// through Shift+Insert, whose arrival is not known.
TEST_F(RealClientCaptureTest, ATerminalThroughAnXProxyKeepsItsProgramAndGetsNoCopyKey) {
    auto terminal = XtermClient::start(kFirstWordSentence, Terminal::xtermThroughXtrace);
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    const WindowId window{terminal->windowId()};
    ASSERT_NE(platform.windows->processId(window), platform.windows->claimedProcessId(window));
    ASSERT_TRUE(selectFirstWord(*terminal, kFirstWord));

    for (int press = 0; press < 2; ++press) {
        keys.sent.clear();
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), kFirstWord);
        capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "no copy key: it could be the terminal's interrupt";
        eventually([] { return false; }, 300ms); // an interrupt has ended the program by now
        EXPECT_TRUE(terminal->programIsAlive());
        expectClipboardUntouched();
    }

    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold\nmore")));
    EXPECT_EQ(pasteNow(capture), PasteOutcome::refusedByTerminal);
    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
    keys.sent.clear();
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasteKeySent);
    EXPECT_TRUE(eventually([&] { return terminal->received() == QStringLiteral("bold"); }))
        << "received: " << terminal->received().toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ShiftModifier, Qt::Key_Insert}}));
    EXPECT_TRUE(terminal->programIsAlive());
}

// Geany's process holds the pseudo-terminal master of its terminal panel whichever part has the focus:
// its editor is still an editor, which takes a Replace of several lines, and its panel still a terminal,
// which is given no line break and no copy key (the panel's VTE takes Ctrl+Shift+C for the interrupt).
TEST_F(RealClientCaptureTest, AnEditorWithATerminalPanelIsAnEditorInItsTextAndATerminalInThePanel) {
    auto geany = GeanyClient::start(kSentence);
    ASSERT_TRUE(geany->waitReady(*platform.windows, inspector));
    ASSERT_TRUE(selectOnFirstLineUntilShown(*geany, 6, 11, QStringLiteral("brave")));

    // What the window shows besides its focus: its terminal panel's tab is not up yet.
    EXPECT_EQ(inspector.textOfActiveWindow(geany->processId()), (WindowText{false, false, true}));
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty()) << "read through accessibility";
    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold\nand more")));
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier, Qt::Key_V}}));
    EXPECT_TRUE(eventually([&] { return geany->savedDocument() == QStringLiteral("Hello bold\nand more new world"); }))
        << geany->savedDocument().toStdString();

    ASSERT_TRUE(geany->selectAWordInTheTerminal(inspector, kFirstWord));
    EXPECT_EQ(inspector.textOfActiveWindow(geany->processId()), (WindowText{true, true, false}));
    const QString created = geany->directory() + QStringLiteral("/created");
    const QString typed = geany->directory() + QStringLiteral("/typed");
    struct Case {
        const char* name;
        QString result;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"two lines, the second would create a file",
         QStringLiteral("echo first-line-ran\ntouch ") + created + QStringLiteral("\n"), PasteOutcome::refusedByTerminal},
        {"one line", QStringLiteral("touch ") + typed, PasteOutcome::pasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.sent.clear();
        test::LogCapture log;
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), kFirstWord) << log.lines().join(QLatin1Char('\n')).toStdString();
        capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "no copy key into the panel";
        ASSERT_TRUE(putOnClipboard(c.result));

        EXPECT_EQ(pasteNow(capture), c.outcome);
        eventually([] { return false; }, 500ms); // what the shell was given has run by now
        EXPECT_FALSE(QFile::exists(created));
        const std::vector<Chord> paste{{Qt::ShiftModifier, Qt::Key_Insert}};
        EXPECT_EQ(keys.sent, c.outcome == PasteOutcome::pasted ? paste : std::vector<Chord>());
    }
    // The line was typed at the prompt and waits there for the user's Return.
    EXPECT_FALSE(QFile::exists(typed));
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(typed); }));
    EXPECT_FALSE(QFile::exists(created));
}

// A click into an editor clears its selection, which Scintilla and Qt go on owning: nothing is taken
// then, and no key goes out, whether or not the editor's process holds a pseudo-terminal master (Geany's
// terminal panel). Kate copies the line at its caret when nothing is selected: it gets no copy key.
TEST_F(RealClientCaptureTest, AnEditorWhoseSelectionWasClearedByAClickGivesNothingAndGetsNoKey) {
    // Into the middle of the focused text, below its one line.
    const auto clickIntoTheText = [&](qint64 processId) {
        const auto element = inspector.focusedElement(processId);
        const auto frame = element ? element->frame() : std::nullopt;
        return frame && QProcess::execute(QStringLiteral("xdotool"),
                                          {QStringLiteral("mousemove"), QString::number(int(frame->x + frame->width / 2)),
                                           QString::number(int(frame->y + frame->height / 2)), QStringLiteral("click"),
                                           QStringLiteral("1")}) == 0;
    };
    const auto nothingShownSelected = [&](qint64 processId) {
        return eventually([&] {
            const auto element = inspector.focusedElement(processId);
            return element && !element->selectedText() && element->selectedTextRange();
        });
    };
    const auto selectedThenCleared = [&](auto& editor) {
        ASSERT_TRUE(selectOnFirstLineUntilShown(editor, 6, 11, QStringLiteral("brave")));
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
        capture.selectionAnchorRect();
        ASSERT_TRUE(clickIntoTheText(editor.processId()));
        ASSERT_TRUE(nothingShownSelected(editor.processId())) << focusSeen(editor.processId()).toStdString();
        for (int press = 0; press < 3; ++press) {
            test::LogCapture log;
            EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt)
                << log.lines().join(QLatin1Char('\n')).toStdString();
            capture.selectionAnchorRect();
        }
        EXPECT_TRUE(keys.sent.empty());
        expectClipboardUntouched();
    };
    {
        SCOPED_TRACE("Geany");
        auto geany = GeanyClient::start(kSentence);
        ASSERT_TRUE(geany->waitReady(*platform.windows, inspector));
        selectedThenCleared(*geany);
        EXPECT_EQ(geany->savedDocument(), kSentence);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("kate")).isEmpty())
        GTEST_SKIP() << "Kate is not installed";
    SCOPED_TRACE("Kate");
    auto kate = QtApplicationClient::start(QtApplicationClient::Application::Kate, kSentence);
    ASSERT_TRUE(kate->waitReady(*platform.windows, inspector, 60s));
    ASSERT_TRUE(nothingShownSelected(kate->processId()));
    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty()) << "Kate's copy of nothing copies the line at its caret";
    selectedThenCleared(*kate);
}

// A window whose process cannot be looked at may be a terminal: the single line goes in as the selection
// and on the clipboard, through Shift+Insert, which terminals and toolkits alike paste with. The process
// the server names is looked at only where the window says the same process made it, on this machine.
TEST_F(RealClientCaptureTest, AWindowThatMayBeATerminalGetsTheSingleLineThroughShiftInsert) {
    const QStringList withoutPid{QStringLiteral("-remove"), QStringLiteral("_NET_WM_PID")};
    const QStringList elsewhere{QStringLiteral("-f"), QStringLiteral("WM_CLIENT_MACHINE"), QStringLiteral("8s"),
                                QStringLiteral("-set"), QStringLiteral("WM_CLIENT_MACHINE"),
                                QStringLiteral("elsewhere.invalid")};
    struct Case {
        const char* name;
        QStringList claims;
        QString result;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"without _NET_WM_PID, one line", withoutPid, QStringLiteral("bold"), PasteOutcome::pasteKeySent},
        {"of another machine, one line", elsewhere, QStringLiteral("bold"), PasteOutcome::pasteKeySent},
        {"of another machine, two lines", elsewhere, QStringLiteral("echo one\nbold"), PasteOutcome::refusedByTerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto terminal = XtermClient::start(kFirstWordSentence, Terminal::xtermOwnClass);
        ASSERT_TRUE(terminal->waitReady(*platform.windows));
        const auto window = platform.windows->activeWindow();
        ASSERT_TRUE(window.has_value());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                    QStringList{QStringLiteral("-id"), QString::number(window->value)} + c.claims),
                  0);
        ASSERT_TRUE(selectFirstWord(*terminal, kFirstWord));
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), kFirstWord);
        capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "no copy key: it could be the terminal's interrupt";
        ASSERT_TRUE(putOnClipboard(c.result));
        EXPECT_EQ(pasteNow(capture), c.outcome);
        if (c.outcome == PasteOutcome::refusedByTerminal) {
            EXPECT_TRUE(keys.sent.empty());
            eventually([] { return false; }, 300ms);
            EXPECT_EQ(terminal->received(), QString());
        } else {
            EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ShiftModifier, Qt::Key_Insert}}));
            EXPECT_TRUE(eventually([&] { return terminal->received() == c.result; }))
                << "received: " << terminal->received().toStdString();
        }
        EXPECT_TRUE(terminal->programIsAlive());
    }
}

class QtApplicationTest : public RealClientCaptureTest,
                          public ::testing::WithParamInterface<QtApplicationClient::Application> {};

// Shallower elements report the focused state too (FeatherPad's and Designer's current tab): the
// capture must still reach the text field.
TEST_P(QtApplicationTest, GivesItsSelectionThroughAccessibility) {
    auto editor = QtApplicationClient::start(GetParam(), kSentence);
    ASSERT_TRUE(editor->waitReady(*platform.windows, inspector));
    ASSERT_TRUE(selectOnFirstLineUntilShown(*editor, 6, 11, QStringLiteral("brave")));

    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    EXPECT_EQ(log.lines().mid(2, 1), QStringList({"AX selected text: brave"}));
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines()[3].startsWith(QStringLiteral("Anchor: selection bounds "))) << log.lines()[3].toStdString();
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();

    // Found again without any focus event to go by: the current tab also says it is focused, the text
    // field is the one.
    AtspiAccessibility searching;
    const auto area = searching.focusedElement(editor->processId());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->selectedText(), QStringLiteral("brave"));

    // Over the word: inside the text area, a few characters wide, one line high.
    const auto frame = area->frame();
    ASSERT_TRUE(frame.has_value());
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The session's one screen is at scale 1, where the bus reports in points.
    const BottomLeftRect text = toBottomLeft(TopLeftRect{frame->x, frame->y, frame->width, frame->height}, screenHeight);
    EXPECT_GE(anchor.x, text.x);
    EXPECT_LE(anchor.maxX(), text.maxX());
    EXPECT_GE(anchor.y, text.y);
    EXPECT_LE(anchor.maxY(), text.maxY());
    EXPECT_GT(anchor.width, 5);
    EXPECT_LT(anchor.width, 120) << "the word, not the line or the area";
    EXPECT_LT(anchor.height, 60);
}

INSTANTIATE_TEST_SUITE_P(RealApplications, QtApplicationTest,
                         ::testing::Values(QtApplicationClient::Application::FeatherPad,
                                           QtApplicationClient::Application::Designer),
                         [](const auto& info) {
                             return info.param == QtApplicationClient::Application::FeatherPad ? "FeatherPadQt5"
                                                                                               : "DesignerQt6";
                         });

TEST_F(RealClientCaptureTest, GtkWindowGivesItsSelectionThroughAccessibility) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSentence);
    ASSERT_TRUE(window->waitReady());
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));

    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    const BottomLeftRect field = toBottomLeft(
        TopLeftRect{double(window->fieldFrame().x()), double(window->fieldFrame().y()),
                    double(window->fieldFrame().width()), double(window->fieldFrame().height())},
        QGuiApplication::primaryScreen()->geometry().height());
    EXPECT_TRUE(anchor.intersects(field));
    EXPECT_LT(anchor.width, field.width);
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();
}

// GTK 4 places nothing on the screen: it gives its positions from its window's corner, and the X server
// has the window's place. The window paints its selection magenta, which shows where the anchor must be;
// its label gives no character a box, so there the anchor is the label's line.
TEST_F(RealClientCaptureTest, AGtk4WindowIsAnchoredOnItsSelection) {
    struct Case {
        const char* name;
        QStringList options;
        QString text;
        QString select;
        QString selected;
        // A selection of the first line's part alone, whose painted end is where the anchor ends: a
        // selection that runs on past a line's end is painted up to the view's edge.
        QString firstLinePart;
        const char* anchorLog;
    };
    const Case cases[] = {
        {"read-only text view, a word", {}, kTwoLines, QStringLiteral("6 11"), QStringLiteral("brave"),
         QStringLiteral("6 11"), "Anchor: selection bounds "},
        {"read-only text view, from a word to the next line", {}, kTwoLines, QStringLiteral("12 28"),
         QStringLiteral("new world\nsecond"), QStringLiteral("12 21"), "Anchor: selection bounds "},
        {"selectable label, a word", {QStringLiteral("--label")}, kSentence, QStringLiteral("6 11"),
         QStringLiteral("brave"), {}, "Anchor: focused element "},
    };
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const auto points = [screenHeight](const QRect& r) {
        return toBottomLeft(TopLeftRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                            screenHeight);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk4, c.text, true, c.options);
        ASSERT_TRUE(window->waitReady());
        ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));
        // Where the selection shows once GTK has painted it: the same twice running.
        const auto painted = [&](const QString& range) -> std::optional<QRect> {
            if (window->request(QStringLiteral("select ") + range) != QStringLiteral("ok"))
                return std::nullopt;
            std::optional<QRect> area;
            eventually([&] {
                const auto before = area;
                area = test::screenAreaOf(qRgb(255, 0, 255));
                return area && area == before;
            });
            return area;
        };
        std::optional<QRect> firstLinePart;
        if (!c.firstLinePart.isEmpty()) {
            ASSERT_TRUE((firstLinePart = painted(c.firstLinePart)).has_value());
        }
        const auto selection = painted(c.select);
        ASSERT_TRUE(selection.has_value());
        // The pointer away from the selection, where an anchor at the pointer would show.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("1000")}),
                  0);
        keys.sent.clear();

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), c.selected);
        test::LogCapture log;
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(QLatin1String(c.anchorLog))) << log.lines()[0].toStdString();
        EXPECT_TRUE(keys.sent.empty()) << "read through accessibility";
        const BottomLeftRect shown = points(*selection);
        constexpr double kSpare = 2;
        if (firstLinePart) {
            EXPECT_NEAR(anchor.x, shown.x, kSpare);
            EXPECT_NEAR(anchor.maxX(), points(*firstLinePart).maxX(), kSpare);
            EXPECT_NEAR(anchor.y, shown.y, kSpare);
            EXPECT_NEAR(anchor.maxY(), shown.maxY(), kSpare);
        } else {
            // The label's line, as wide as the window.
            EXPECT_LE(anchor.x, shown.x + kSpare);
            EXPECT_GE(anchor.maxX(), shown.maxX() - kSpare);
            EXPECT_NEAR(anchor.y, shown.y, kSpare);
            EXPECT_NEAR(anchor.maxY(), shown.maxY(), kSpare);
        }
    }
}

TEST_F(RealClientCaptureTest, APrimarySelectionOfAnotherApplicationIsNeverTaken) {
    // The xterm keeps its selection in the primary selection while the user moves on to a window that
    // is an editor whose selection accessibility cannot read: the capture copies from that window instead.
    auto xterm = XtermClient::start(QStringLiteral("elsewhere selected"));
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    // On a busy machine the two clicks can arrive too far apart to count as one double click: click again.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
        ASSERT_TRUE(xterm->doubleClickColumn(2));
        selected = eventually(
            [&] {
                return test::primaryTextOf(*platform.primarySelection, WindowId{xterm->windowId()}) ==
                       QStringLiteral("elsewhere");
            },
            std::chrono::seconds(3));
        eventually([] { return false; }, 600ms); // the next double click is not a third click of this one
    }
    ASSERT_TRUE(selected);
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, true,
                                          {QStringLiteral("--selection-unreadable")});
    ASSERT_TRUE(window->waitReady());
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));

    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), QStringLiteral("brave"))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier, Qt::Key_C}}));
    EXPECT_TRUE(xterm->programIsAlive());
}

// Chromium answers a copy of 200 KB well after a small one; the copy is waited for as the program
// waits, and read whole once Chromium owns the clipboard.
TEST_F(RealClientCaptureTest, ChromiumCopiesALargeSelectionWhole) {
    const QString text = QStringLiteral("Hello brave new world, once more.\n").repeated(6000);
    auto browser = ChromiumClient::start(text, false);
    ASSERT_TRUE(browser->waitReady(*platform.windows));
    // Keys typed before the page takes them are lost, for seconds on a loaded machine: select all
    // again until Chromium owns the primary selection, as it does once something is selected.
    const WindowId page{browser->windowId()};
    ASSERT_TRUE(eventually(
        [&] {
            return typeKeys({QStringLiteral("ctrl+a")}) &&
                   eventually([&] { return platform.primarySelection->isOwnedBy(page); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(15)));
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);

    test::LogCapture log;
    const std::optional<QString> copied = captureNow(capture, QStringLiteral("grammar"), serverTimeNow());
    ASSERT_TRUE(copied.has_value()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(copied->size(), text.size());
    EXPECT_EQ(*copied, text);
}

// The applications of one case and the document a paste may reach, read back.
struct Scene {
    std::unique_ptr<QtApplicationClient> featherPad;
    std::unique_ptr<TextWindowClient> window;
    std::unique_ptr<ChromiumClient> chromium;
    std::function<QString()> document;
};

class RealClientCaseTest : public RealClientCaptureTest {
protected:
    // Kate with its terminal panel in the focus and the shell's prompt showing there.
    void startKateInItsTerminalPanel(std::unique_ptr<QtApplicationClient>& kate) {
        kate = QtApplicationClient::start(QtApplicationClient::Application::Kate, kSentence);
        ASSERT_TRUE(kate->waitReady(*platform.windows, inspector, 60s));
        // Kate's key for its terminal panel, which a loaded Kate may not have taken yet: pressed again while
        // the focus stays in the document. The prompt shows once the shell has started.
        const auto terminalFocused = [&] {
            return eventually(
                [&] {
                    const auto focused = inspector.focusedElement(kate->processId());
                    return focused && focused->isTerminal();
                },
                8s);
        };
        ASSERT_TRUE(eventually([&] { return typeKeys({QStringLiteral("F4")}) && terminalFocused(); }, 40s))
            << focusSeen(kate->processId()).toStdString();
        ASSERT_TRUE(kateTerminalShows(*kate, QStringLiteral("$ ")) || kateTerminalShows(*kate, QStringLiteral("# ")))
            << focusSeen(kate->processId()).toStdString();
    }
    bool kateTerminalShows(QtApplicationClient& kate, const QString& text) {
        return eventually([&] {
            const auto terminal = inspector.focusedElement(kate.processId());
            const auto shown = terminal && terminal->isTerminal() ? terminal->text({0, 4000}) : std::nullopt;
            return shown && shown->contains(text);
        });
    }
    // With another document, its tab follows and is the current one once the selection is made.
    bool featherPadSelected(Scene& scene, const std::optional<QString>& otherDocument = std::nullopt) {
        QStringList documents{kSentence};
        if (otherDocument)
            documents.append(*otherDocument);
        scene.featherPad = QtApplicationClient::startFeatherPad(documents);
        QtApplicationClient& editor = *scene.featherPad;
        scene.document = [&editor, current = int(documents.size()) - 1] { return editor.savedDocument(current); };
        if (!editor.waitReady(*platform.windows, inspector)) {
            std::cerr << "FeatherPad did not come up\n";
            return false;
        }
        const auto inFront = [](const QString& file) {
            return eventually([&] { return windowNameOf(QStringLiteral("getactivewindow")).contains(file); },
                              std::chrono::seconds(10));
        };
        // FeatherPad loads its files one after another and now and then leaves the last one in front.
        if (otherDocument && !inFront(QStringLiteral("document0.txt")) &&
            !(typeKeys({QStringLiteral("alt+Left")}) && inFront(QStringLiteral("document0.txt")))) {
            std::cerr << "FeatherPad's first tab never came to the front\n";
            return false;
        }
        if (const auto selected = selectOnFirstLineUntilShown(editor, 6, 11, QStringLiteral("brave")); !selected) {
            std::cerr << "FeatherPad's selection: " << selected.message() << '\n';
            return false;
        }
        if (!otherDocument)
            return true;
        // The switch is done once the title names the second document; a key that came too early is typed
        // again, but only after long enough that a slow FeatherPad has not merely yet to handle the first (with
        // two tabs, a second Alt+Right switches back).
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!typeKeys({QStringLiteral("alt+Right")}))
                return false;
            if (inFront(QStringLiteral("document1.txt")))
                return true;
        }
        std::cerr << "FeatherPad's second tab never came to the front; the active window: "
                  << windowNameOf(QStringLiteral("getactivewindow")).toStdString() << '\n';
        return false;
    }
    bool windowSelected(Scene& scene, TextWindowClient::Toolkit toolkit, const QString& text, const QString& select,
                        bool accessible = true, const QStringList& options = {}) {
        scene.window = TextWindowClient::start(toolkit, text, accessible, options);
        TextWindowClient& window = *scene.window;
        scene.document = [&window] { return window.request(QStringLiteral("text")).mid(5); };
        return window.waitReady() && window.request(QStringLiteral("select ") + select) == QStringLiteral("ok") &&
               eventually([&] { return platform.windows->activeWindow() == WindowId{window.windowId()}; });
    }
    bool chromiumSelected(Scene& scene, bool accessible) {
        scene.chromium = ChromiumClient::start(kSentence, accessible);
        ChromiumClient& browser = *scene.chromium;
        scene.document = [&browser] { return browser.document(); };
        return browser.waitReady(*platform.windows) && chromiumSelects(browser, 6, 11, QStringLiteral("brave")) &&
               (!accessible || accessibleSelectionIs(browser.processId(), QStringLiteral("brave")));
    }
    // Chromium's primary selection follows the page's, with or without its accessibility tree.
    ::testing::AssertionResult chromiumSelects(ChromiumClient& browser, int start, int end, const QString& expected) {
        const WindowId page{browser.windowId()};
        std::optional<QString> primary;
        const auto shown = [&] { return (primary = test::primaryTextOf(*platform.primarySelection, page)) == expected; };
        if (selectUntilShown([&] { return browser.selectOnFirstLine(start, end); }, shown))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Chromium's primary selection: "
                                             << primary.value_or(QStringLiteral("(none)")).toStdString();
    }
    // Until the focused element shows this selection; false once the application has shown one other
    // state, unchanged, for `settled`: its keys have been handled, or lost, and may be typed again.
    // While a busy application leaves the question unanswered or its state still moves, its keys are on
    // their way, and typing them again (Calc's start with Escape) would only begin its work anew.
    bool selectionSettlesOn(qint64 processId, const QString& text, std::chrono::milliseconds settled = std::chrono::seconds(2),
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        bool reached = false;
        std::optional<std::pair<QString, QString>> last;
        QElapsedTimer unchanged;
        eventually(
            [&] {
                const auto element = inspector.focusedElement(processId);
                if (!element) {
                    last.reset();
                    return false;
                }
                const std::optional<QString> selected = element->selectedText();
                if (selected == text)
                    return reached = true;
                const std::pair<QString, QString> seen{
                    element->text({0, element->characterCount().value_or(0)}).value_or(QString()),
                    selected.value_or(QString())};
                if (seen != last) {
                    last = seen;
                    unchanged.start();
                    return false;
                }
                return unchanged.elapsed() >= settled.count();
            },
            limit);
        return reached;
    }
    // The keys reach the application through the X server; wait until it has handled them.
    bool accessibleSelectionIs(qint64 processId, const std::optional<QString>& text,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return eventually(
            [&] {
                const auto element = inspector.focusedElement(processId);
                return element && element->selectedText() == text;
            },
            limit);
    }
};

// FeatherPad with a selection in a hidden tab and none in the tab in front, captured again and again,
// each time by a program that has just started (cold) and by one that has followed the focus (warm):
// the hidden tab's editor may still say it is focused, and FeatherPad's copy of nothing leaves the
// clipboard as it was. A fault seen once in five captures shows here almost surely.
TEST_F(RealClientCaseTest, AHiddenTabsSelectionIsNeverCaptured) {
    Scene scene;
    ASSERT_TRUE(featherPadSelected(scene, QStringLiteral("Another document")));
    constexpr int kCaptures = 10;
    for (int i = 0; i < kCaptures; ++i) {
        SCOPED_TRACE(i);
        const bool cold = i % 2 == 0;
        AtspiAccessibility freshAccessibility;
        AccessibilityReaderClient freshService{freshAccessibility, *platform.windows, *platform.screens};
        SelectionCapture freshCapture{freshService, *platform.clipboard, *platform.primarySelection, keys,
                                      *platform.windows, *platform.screens};
        SelectionCapture& used = cold ? freshCapture : capture;
        used.setCopyWait(SelectionCapture::kCopyWait);
        used.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
        EXPECT_EQ(captureNow(used, QStringLiteral("grammar")), std::nullopt) << (cold ? "cold" : "warm");
        used.selectionAnchorRect();
    }
    EXPECT_EQ(scene.document(), QStringLiteral("Another document"));
}

// The program starts at login, before the user's editors, and follows the focus from then on: here the
// fixture's listener is resident before each FeatherPad starts. After a switch of tab by the keyboard,
// FeatherPad at times leaves its focus on the tab or the menu bar, where accessibility shows no text
// element, while its copy key still reaches the hidden tab's editor. Which way it goes is settled at the
// switch, so each run is a fresh FeatherPad; VONTEL_TEST_HIDDEN_TAB_RUNS asks for more runs than the
// default, which shows a state met once in six runs almost surely.
TEST_F(RealClientCaseTest, AHiddenTabIsNeverCapturedByAProgramListeningBeforeTheEditorStarted) {
    constexpr int kDefaultRuns = 18;
    const int runs = qEnvironmentVariableIntValue("VONTEL_TEST_HIDDEN_TAB_RUNS") > 0
                         ? qEnvironmentVariableIntValue("VONTEL_TEST_HIDDEN_TAB_RUNS")
                         : kDefaultRuns;
    int onTabOrMenuRuns = 0;
    int valid = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        Scene scene;
        // On a loaded machine an editor may miss the keys that select or switch: that run tells nothing.
        if (!featherPadSelected(scene, QStringLiteral("Another document")))
            continue;
        ++valid;
        const auto focused = inspector.focusedElement(scene.featherPad->processId());
        const bool onTabOrMenu = focused && focused->isTabOrMenu();
        onTabOrMenuRuns += onTabOrMenu;
        keys.sent.clear();
        capture.setCopyWait(SelectionCapture::kCopyWait);

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt);
        capture.selectionAnchorRect();
        if (onTabOrMenu) {
            EXPECT_TRUE(keys.sent.empty()) << "a copy key into a window whose focus is on a tab or a menu";
        }
    }
    EXPECT_GE(valid, runs * 2 / 3);
    std::printf("FeatherPad's focus was on a tab or a menu after the switch in %d of %d valid runs\n",
                onTabOrMenuRuns, valid);
}

// A GTK editor selected into with the mouse, the capture following at once, again and again: an
// application may not yet show the selection, or its focused element, when first asked. The text and
// the anchor still come from the selection itself, not from the copy and the pointer.
TEST_F(RealClientCaptureTest, MousepadSelectedWithTheMouseIsCapturedAndAnchoredAtTheSelection) {
    const QString text = QStringLiteral("Hello brave new world\nsecond line here");
    auto editor = MousepadClient::start(text);
    ASSERT_TRUE(editor->waitReady(*platform.windows, inspector));
    const auto view = inspector.focusedElement(editor->processId());
    ASSERT_NE(view, nullptr);
    // Character boxes in X's pixels, top-left based; the session's screen is at scale 1.
    const auto box = [&](int offset) { return view->boundsForRange(TextRange{offset, offset + 1}); };
    const auto b = box(6), e = box(10), n = box(22 + 6);
    ASSERT_TRUE(b && e && n);
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const auto points = [&](const ApplicationRect& r) {
        return toBottomLeft(TopLeftRect{r.x, r.y, r.width, r.height}, screenHeight);
    };
    struct Case {
        const char* name;
        std::function<bool()> select;
        QString selected;
        // Where the anchor must lie, with a few pixels to spare, and how many lines tall it is at least.
        BottomLeftRect within;
        int lines;
    };
    const BottomLeftRect word = points(*b).united(points(*e));
    const std::vector<Case> cases = {
        {"a double click on a word",
         [&] { return clickAt(int(b->x + b->width * 2), int(b->y + b->height / 2), 2); }, QStringLiteral("brave"),
         word, 1},
        {"a drag from a word to the next line",
         [&] {
             return dragFromTo(int(b->x + 1), int(b->y + b->height / 2), int(n->x + 1), int(n->y + n->height / 2));
         },
         // From the word to the first line's end, and the second line from its start.
         text.mid(6, 22), points(*b).united(points(*box(20))).united(points(*box(22))).united(points(*n)), 2},
    };
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(c.name)).arg(round).toStdString());
            // A click away from the selection clears it; the next click is not part of a double click.
            ASSERT_TRUE(clickAt(int(n->x + 60), int(n->y + n->height / 2)));
            eventually([] { return false; }, 600ms);
            ASSERT_TRUE(c.select());
            keys.sent.clear();

            test::LogCapture log;
            EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), c.selected);
            const BottomLeftRect anchor = capture.selectionAnchorRect();
            EXPECT_TRUE(keys.sent.empty()) << log.lines().join(QLatin1Char('\n')).toStdString();
            ASSERT_FALSE(log.lines().isEmpty());
            EXPECT_TRUE(log.lines().back().startsWith(QStringLiteral("Anchor: selection bounds ")))
                << log.lines().back().toStdString();
            constexpr double kSpare = 3;
            EXPECT_GE(anchor.x, c.within.x - kSpare);
            EXPECT_LE(anchor.maxX(), c.within.maxX() + kSpare);
            EXPECT_GE(anchor.y, c.within.y - kSpare);
            EXPECT_LE(anchor.maxY(), c.within.maxY() + kSpare);
            EXPECT_GE(anchor.height, b->height * c.lines - kSpare);
        }
    }
}

// Each case: the application, how the selection is made and cleared, what the capture gives, and the
// document after Replace with "bold" (for the cases that capture nothing, the document as it stays).
// Qt, VTE and Chromium keep owning a selection once it is cleared, and their copy key then brings
// nothing: accessibility showing the caret and no selection answers "nothing selected" without the
// copy's whole wait.
TEST_F(RealClientCaseTest, ASelectionClearedInAnApplicationThatKeepsOwningItIsNothingSelected) {
    struct Case {
        const char* name;
        // Selects and clears; the window, which must still own the primary selection.
        std::function<std::optional<WindowId>(Scene&)> selectAndClear;
    };
    std::unique_ptr<LxterminalClient> terminal;
    const std::vector<Case> cases = {
        {"FeatherPad, cleared with End",
         [&](Scene& s) -> std::optional<WindowId> {
             if (!featherPadSelected(s) || !typeKeys({QStringLiteral("End")}) ||
                 !accessibleSelectionIs(s.featherPad->processId(), std::nullopt))
                 return std::nullopt;
             return platform.windows->activeWindow();
         }},
        {"Chromium with its accessibility, cleared with End",
         [&](Scene& s) -> std::optional<WindowId> {
             if (!chromiumSelected(s, true) || !typeKeys({QStringLiteral("End")}) ||
                 !accessibleSelectionIs(s.chromium->processId(), std::nullopt))
                 return std::nullopt;
             return WindowId{s.chromium->windowId()};
         }},
        {"LXTerminal, a row dragged over, cleared with a click",
         [&](Scene&) -> std::optional<WindowId> {
             terminal = LxterminalClient::start(kSentence);
             if (!terminal->waitReady(*platform.windows) || !terminal->window())
                 return std::nullopt;
             const WindowId window = *terminal->window();
             if (!terminal->selectARow(*platform.windows,
                                       [&] { return test::primaryTextOf(*platform.primarySelection, window); }) ||
                 !terminal->clickBelowTheText(*platform.windows))
                 return std::nullopt;
             return window;
         }},
    };
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::optional<WindowId> window = c.selectAndClear(scene);
        ASSERT_TRUE(window.has_value());
        ASSERT_TRUE(platform.primarySelection->isOwnedBy(*window)) << "the application let its selection go";
        // A selection made just before the shortcut may not show through accessibility yet.
        eventually([] { return false; }, SelectionCapture::kSelectionShowsWithin);
        test::LogCapture log;

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt);
        // Either no copy key went (what is focused shows its caret, the selection was made before the
        // last press), or the one that went brought nothing.
        EXPECT_TRUE(log.lines().contains(QStringLiteral(
                        "Copy: no copy key is safe here, and the primary selection was not made since the last click "
                        "or key press")) ||
                    log.lines().contains(QStringLiteral(
                        "Copy: nothing came, and accessibility shows no selection since the application took its selection")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        expectClipboardUntouched();
    }
}

TEST_F(RealClientCaseTest, CapturesOnlyWhatIsSelectedNowAndReplacesOnlyThat) {
    using Toolkit = TextWindowClient::Toolkit;
    const QStringList kUnreadable{QStringLiteral("--selection-unreadable")};
    const auto endClears = [&](Scene& s) {
        return typeKeys({QStringLiteral("End")}) && accessibleSelectionIs(s.featherPad->processId(), std::nullopt);
    };
    struct Case {
        const char* name;
        std::function<bool(Scene&)> prepare;
        std::optional<QString> captured;
        // What the user does while the panel is up, before Replace.
        std::function<bool(Scene&)> meanwhile;
        QString documentAfter;
        // A window that may be a terminal gets the paste key; whether it took the text is not known.
        PasteOutcome pasted = PasteOutcome::pasted;
    };
    const std::vector<Case> cases = {
        {"FeatherPad, selected with Shift+Right", [&](Scene& s) { return featherPadSelected(s); },
         QStringLiteral("brave"), nullptr, QStringLiteral("Hello bold new world")},
        {"FeatherPad, selected, then cleared with End", [&](Scene& s) { return featherPadSelected(s) && endClears(s); },
         std::nullopt, nullptr, kSentence},
        {"FeatherPad, selected, cleared with End while the panel is up", [&](Scene& s) { return featherPadSelected(s); },
         QStringLiteral("brave"), endClears, kSentence},
        {"FeatherPad, selected in another tab, this tab without a selection",
         [&](Scene& s) { return featherPadSelected(s, QStringLiteral("Another document")); },
         std::nullopt, nullptr, QStringLiteral("Another document")},
        {"GTK entry, selected", [&](Scene& s) { return windowSelected(s, Toolkit::Gtk, kSentence, "6 11"); },
         QStringLiteral("brave"), nullptr, QStringLiteral("Hello bold new world")},
        {"GTK entry, selected, then cleared",
         [&](Scene& s) {
             return windowSelected(s, Toolkit::Gtk, kSentence, "6 11") &&
                    s.window->request(QStringLiteral("select 0 0")) == QStringLiteral("ok");
         },
         std::nullopt, nullptr, kSentence},
        {"an editor drawing its own text, selected: copied",
         [&](Scene& s) { return windowSelected(s, Toolkit::Qt, kSentence, "6 11", true, kUnreadable); },
         QStringLiteral("brave"), nullptr, QStringLiteral("Hello bold new world")},
        // It may be a terminal: its primary selection is taken, and the result typed at its caret by Shift+Insert.
        {"GTK text view without accessibility, lines selected: taken from its primary selection with line feeds "
         "only",
         [&](Scene& s) {
             return windowSelected(s, Toolkit::Gtk, QStringLiteral("one\\ntwo\\nthree"), "0 13", false,
                                   {QStringLiteral("--multiline")});
         },
         QStringLiteral("one\ntwo\nthree"), nullptr, QStringLiteral("boldone\\ntwo\\nthree"), PasteOutcome::pasteKeySent},
        {"an editor drawing its own text, selected, caret moved to the end while the panel is up: copied, "
         "not pasted",
         [&](Scene& s) { return windowSelected(s, Toolkit::Qt, kSentence, "6 11", true, kUnreadable); },
         QStringLiteral("brave"),
         [&](Scene& s) { return s.window->request(QStringLiteral("select 21 21")) == QStringLiteral("ok"); },
         kSentence},
        {"GTK text view without accessibility, lines selected, another word selected while the panel is up: "
         "copied, not pasted",
         [&](Scene& s) {
             return windowSelected(s, Toolkit::Gtk, QStringLiteral("one\\ntwo\\nthree"), "0 13", false,
                                   {QStringLiteral("--multiline")});
         },
         QStringLiteral("one\ntwo\nthree"),
         [&](Scene& s) { return s.window->request(QStringLiteral("select 4 7")) == QStringLiteral("ok"); },
         QStringLiteral("one\\ntwo\\nthree")},
        {"Chromium text area, default command line (no accessibility tree), selected: taken from its primary "
         "selection",
         [&](Scene& s) { return chromiumSelected(s, false); }, QStringLiteral("brave"), nullptr,
         QStringLiteral("Hello bold new world"), PasteOutcome::pasteKeySent},
        {"Chromium text area, default command line, selected, End pressed while the panel is up: copied, not pasted",
         [&](Scene& s) { return chromiumSelected(s, false); }, QStringLiteral("brave"),
         [&](Scene&) { return typeKeys({QStringLiteral("End")}) && !eventually([] { return false; }, 500ms); },
         kSentence},
        {"Chromium text area with its accessibility tree, selected",
         [&](Scene& s) { return chromiumSelected(s, true); }, QStringLiteral("brave"), nullptr,
         QStringLiteral("Hello bold new world")},
        {"Chromium text area with its accessibility tree, selected, End pressed while the panel is up: not pasted",
         [&](Scene& s) { return chromiumSelected(s, true); }, QStringLiteral("brave"),
         [&](Scene& s) {
             return typeKeys({QStringLiteral("End")}) && accessibleSelectionIs(s.chromium->processId(), std::nullopt);
         },
         kSentence},
        // Its process cannot be told from a proxy's: no copy key; its own primary selection, not FeatherPad's,
        // is read, and the paste is Shift+Insert, at the caret: the entry lets its selection go with the
        // primary selection it is given.
        {"window without _NET_WM_PID, after FeatherPad had the focus and a selection",
         [&](Scene& s) {
             return featherPadSelected(s) && windowSelected(s, Toolkit::Gtk, QStringLiteral("Its own words"), "4 7",
                                                            false, {QStringLiteral("--no-pid")});
         },
         QStringLiteral("own"), nullptr, QStringLiteral("Its ownbold words"), PasteOutcome::pasteKeySent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        ASSERT_TRUE(c.prepare(scene));
        // A copy that brings nothing is waited for as long as the program waits.
        capture.setCopyWait(c.captured ? 5s : SelectionCapture::kCopyWait);
        capture.setNothingSelectedWait(c.captured ? 5s : SelectionCapture::kNothingSelectedWait);

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), c.captured);
        if (c.captured) {
            capture.selectionAnchorRect();
            if (c.meanwhile) {
                ASSERT_TRUE(c.meanwhile(scene));
                // The check's copy brings nothing when nothing is selected: waited for as the program waits.
                capture.setCopyWait(SelectionCapture::kCopyWait);
                capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
            }
            ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
            EXPECT_EQ(pasteNow(capture), c.meanwhile ? PasteOutcome::noLongerSelected : c.pasted);
            platform.clipboard->synchronize();
            EXPECT_EQ(platform.clipboard->text(), QStringLiteral("bold")) << "the replacement stays on the clipboard";
        }
        // A paste arrives through the X server a little later; one that must not come gets the time to.
        const bool pasted = c.captured && !c.meanwhile;
        if (pasted) {
            EXPECT_TRUE(eventually([&] { return scene.document() == c.documentAfter; })) << scene.document().toStdString();
        } else {
            eventually([] { return false; }, 300ms);
            EXPECT_EQ(scene.document(), c.documentAfter);
        }
    }
}

// A paragraph long enough to wrap in any of the windows, of short words so that each line runs on to
// near the right edge.
const QString kParagraph = QStringLiteral("Ask and see how it goes, for we can try it out a few times and then "
                                          "we may yet get it all to fit in the end; so be it, we are on our way "
                                          "now and it is not far to go");

// A line as the GTK text view laid it out, in bottom-left points (the session's screen is at scale 1).
struct LaidOutLine {
    int start = 0;
    int end = 0;
    BottomLeftRect box;
};

std::optional<LaidOutLine> lineOf(TextWindowClient& window, int offset) {
    const auto line = window.lineAt(offset);
    if (!line)
        return std::nullopt;
    const QRect& b = line->box;
    return LaidOutLine{line->start, line->end,
                       toBottomLeft(TopLeftRect{double(b.x()), double(b.y()), double(b.width()), double(b.height())},
                                    QGuiApplication::primaryScreen()->geometry().height())};
}

void expectSpans(const BottomLeftRect& anchor, double minX, double maxX, double minY, double maxY) {
    constexpr double kTolerance = 2;
    EXPECT_NEAR(anchor.x, minX, kTolerance);
    EXPECT_NEAR(anchor.maxX(), maxX, kTolerance);
    EXPECT_NEAR(anchor.y, minY, kTolerance);
    EXPECT_NEAR(anchor.maxY(), maxY, kTolerance);
}

// Each case: the application and its selection, what the capture gives, and where the anchor must be.
TEST_F(RealClientCaseTest, AnchorsAtTheSelectionItself) {
    using Toolkit = TextWindowClient::Toolkit;
    struct Case {
        const char* name;
        // The selected text, once the selection is made.
        std::function<std::optional<QString>(Scene&)> prepare;
        std::function<void(Scene&, const BottomLeftRect&)> check;
        const char* anchorLog;
    };
    std::optional<LaidOutLine> firstLine;
    std::optional<LaidOutLine> secondLine;
    const std::vector<Case> cases = {
        {"GTK text view, a wrapped line and the start of the next",
         [&](Scene& s) -> std::optional<QString> {
             if (!windowSelected(s, Toolkit::Gtk, kParagraph, "0 0", true,
                                 {QStringLiteral("--multiline"), QStringLiteral("--wrap")}))
                 return std::nullopt;
             firstLine = lineOf(*s.window, 0);
             secondLine = firstLine ? lineOf(*s.window, firstLine->end) : std::nullopt;
             if (!secondLine || secondLine->end < secondLine->start + 10)
                 return std::nullopt;
             const int end = secondLine->start + 5;
             if (s.window->request(QStringLiteral("select 0 %1").arg(end)) != QStringLiteral("ok"))
                 return std::nullopt;
             return kParagraph.left(end);
         },
         [&](Scene&, const BottomLeftRect& anchor) {
             // From the first line's start to its end, the wider of the two, and down over the second.
             expectSpans(anchor, firstLine->box.x, firstLine->box.maxX(), secondLine->box.y, firstLine->box.maxY());
         },
         "Anchor: selection bounds "},
        {"FeatherPad, a wrapped line and the start of the next",
         [&](Scene& s) -> std::optional<QString> {
             s.featherPad = QtApplicationClient::startFeatherPad({kParagraph});
             if (!s.featherPad->waitReady(*platform.windows, inspector) ||
                 !typeKeys({QStringLiteral("ctrl+Home"), QStringLiteral("shift+Down"), QStringLiteral("shift+Right"),
                            QStringLiteral("shift+Right"), QStringLiteral("shift+Right"),
                            QStringLiteral("shift+Right"), QStringLiteral("shift+Right")}))
                 return std::nullopt;
             std::optional<QString> selected;
             eventually([&] {
                 const auto element = inspector.focusedElement(s.featherPad->processId());
                 selected = element ? element->selectedText() : std::nullopt;
                 return selected && selected->size() > 10;
             });
             return selected && kParagraph.startsWith(*selected) && selected->size() < kParagraph.size()
                        ? selected
                        : std::nullopt;
         },
         [&](Scene& s, const BottomLeftRect& anchor) {
             // FeatherPad reports every character at the first line's height: across, the anchor still
             // runs from the text's left edge to near its right, where the first line ends, and down over
             // both lines.
             const auto area = inspector.focusedElement(s.featherPad->processId());
             ASSERT_NE(area, nullptr);
             const auto frame = area->frame();
             ASSERT_TRUE(frame.has_value());
             const BottomLeftRect text = toBottomLeft(TopLeftRect{frame->x, frame->y, frame->width, frame->height},
                                                      QGuiApplication::primaryScreen()->geometry().height());
             EXPECT_GE(anchor.x, text.x);
             EXPECT_LT(anchor.x, text.x + 20) << "the first line's start";
             EXPECT_GT(anchor.maxX(), text.x + text.width * 3 / 4) << "the first line's end, not the last's";
             EXPECT_LE(anchor.maxX(), text.maxX());
             EXPECT_TRUE(anchor.intersects(text));
             const auto character = area->boundsForRange(TextRange{0, 1});
             ASSERT_TRUE(character.has_value());
             EXPECT_GE(anchor.height, 2 * character->height - 3) << "both lines";
             EXPECT_LE(anchor.height, 3 * character->height);
             EXPECT_LE(anchor.maxY(), text.maxY());
             EXPECT_GE(anchor.y, text.y);
         },
         "Anchor: selection bounds "},
        {"FeatherPad, from a word to the next line",
         [&](Scene& s) -> std::optional<QString> {
             // Each line a block of its own, every one reported at the first's height.
             s.featherPad = QtApplicationClient::startFeatherPad({kTwoLines});
             if (!s.featherPad->waitReady(*platform.windows, inspector) ||
                 !s.featherPad->selectOnFirstLine(6, 6) || !typeKeys({QStringLiteral("shift+Down")}))
                 return std::nullopt;
             const QString expected = kTwoLines.mid(6, 22);
             if (!accessibleSelectionIs(s.featherPad->processId(), expected, std::chrono::seconds(5)))
                 return std::nullopt;
             return expected;
         },
         [&](Scene& s, const BottomLeftRect& anchor) {
             const auto area = inspector.focusedElement(s.featherPad->processId());
             ASSERT_NE(area, nullptr);
             const auto frame = area->frame();
             const auto character = area->boundsForRange(TextRange{0, 1});
             ASSERT_TRUE(frame && character);
             const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
             const BottomLeftRect text =
                 toBottomLeft(TopLeftRect{frame->x, frame->y, frame->width, frame->height}, screenHeight);
             const BottomLeftRect firstLine = toBottomLeft(
                 TopLeftRect{character->x, character->y, character->width, character->height}, screenHeight);
             EXPECT_NEAR(anchor.maxY(), firstLine.maxY(), 2) << "from the first line";
             EXPECT_GE(anchor.height, 2 * character->height - 3) << "down over the second";
             EXPECT_LE(anchor.height, 3 * character->height);
             EXPECT_GE(anchor.x, text.x);
             EXPECT_LE(anchor.maxX(), text.maxX());
         },
         "Anchor: selection bounds "},
        {"Chromium text area with its accessibility tree, an emoji alone selected",
         [&](Scene& s) -> std::optional<QString> {
             // Chromium shows the field's selection as 0-0 then, and its parents select the whole field.
             s.chromium = ChromiumClient::start(kEmojiSentence, true);
             if (!s.chromium->waitReady(*platform.windows) || !chromiumSelects(*s.chromium, 6, 7, kEmoji))
                 return std::nullopt;
             return kEmoji;
         },
         [&](Scene& s, const BottomLeftRect& anchor) {
             const auto area = inspector.focusedElement(s.chromium->processId());
             ASSERT_NE(area, nullptr);
             const auto emoji = area->boundsForRange(TextRange{6, 7});
             ASSERT_TRUE(emoji.has_value());
             const BottomLeftRect box = toBottomLeft(TopLeftRect{emoji->x, emoji->y, emoji->width, emoji->height},
                                                     QGuiApplication::primaryScreen()->geometry().height());
             // At the emoji or the character beside it, where the caret is; not the field's line.
             EXPECT_GE(anchor.x, box.x - 2);
             EXPECT_LE(anchor.x, box.maxX() + 2);
             EXPECT_LE(anchor.width, 2 * box.width);
             EXPECT_NEAR(anchor.y, box.y, 2);
             EXPECT_NEAR(anchor.height, box.height, 2);
         },
         "Anchor: caret "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::optional<QString> selected = c.prepare(scene);
        ASSERT_TRUE(selected.has_value());
        // The pointer away from every selection, where an anchor at the pointer would show.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"),
                                                                QStringLiteral("1000")}),
                  0);

        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), selected);
        test::LogCapture log;
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(QLatin1String(c.anchorLog))) << log.lines()[0].toStdString();
        c.check(scene, anchor);
    }
}

} // namespace

namespace {

const QChar kEmbeddedObject(0xFFFC);

// What the application's own copy key puts on the clipboard, with line feeds only; nullopt when the
// clipboard did not change.
std::optional<QString> ownCopy(CapturePlatform& platform, const QStringList& keys) {
    const QString marker = QStringLiteral("before the application's own copy");
    if (!eventually([&] {
            platform.clipboard->setText(marker);
            return QGuiApplication::clipboard()->ownsClipboard();
        }))
        return std::nullopt;
    if (!typeKeys(keys))
        return std::nullopt;
    std::optional<QString> copied;
    eventually([&] {
        platform.clipboard->synchronize();
        copied = platform.clipboard->text();
        return copied && *copied != marker;
    });
    if (!copied || *copied == marker)
        return std::nullopt;
    return copied->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

BottomLeftRect pointsOf(const ApplicationRect& r) {
    return toBottomLeft(TopLeftRect{r.x, r.y, r.width, r.height}, QGuiApplication::primaryScreen()->geometry().height());
}

// The anchor lies on the lines from first to last, a few pixels spared, and is at least as tall as one.
void expectOnTheLines(const BottomLeftRect& anchor, const BottomLeftRect& first, const BottomLeftRect& last) {
    constexpr double kSpare = 3;
    EXPECT_LE(anchor.maxY(), first.maxY() + kSpare);
    EXPECT_GE(anchor.y, last.y - kSpare);
    EXPECT_GE(anchor.height, first.height - kSpare);
}

} // namespace

// A static web page in Chromium with its accessibility tree: the document holds each paragraph as one
// embedded-object character, a paragraph its link. What is selected is captured as Chromium's own copy
// gives it (through accessibility where the elements tell it, else through the copy), never an
// embedded-object character, and anchored on the selected words.
TEST_F(RealClientCaseTest, AWebPageSelectionIsCapturedAsChromiumCopiesItAndAnchoredOnItsWords) {
    auto browser = ChromiumClient::startPage(QStringLiteral(
        "<p>Hello brave new world of many words here.</p>"
        "<p>Second paragraph has a <a href=\"#x\">little link</a> inside it.</p><p>Third paragraph.</p>"));
    ASSERT_TRUE(browser->waitReady(*platform.windows));
    // The paragraphs as the document's embedded objects, and their characters' boxes.
    std::unique_ptr<AccessibleElement> first;
    std::unique_ptr<AccessibleElement> second;
    ASSERT_TRUE(eventually([&] {
        const auto document = inspector.focusedElement(browser->processId());
        first = document ? document->embeddedAt(0) : nullptr;
        second = document ? document->embeddedAt(1) : nullptr;
        return first && second && first->boundsForRange({0, 1}) && second->boundsForRange({0, 1});
    }));
    const auto box = [](const AccessibleElement& paragraph, int offset) {
        return paragraph.boundsForRange({offset, offset + 1}).value_or(ApplicationRect{});
    };
    const auto middleOf = [](const ApplicationRect& r) { return std::pair<int, int>(int(r.x + r.width / 2), int(r.y + r.height / 2)); };
    const auto leftOf = [](const ApplicationRect& r) { return std::pair<int, int>(int(r.x + 1), int(r.y + r.height / 2)); };
    const auto rightOf = [](const ApplicationRect& r) { return std::pair<int, int>(int(r.x + r.width - 1), int(r.y + r.height / 2)); };
    struct Case {
        const char* name;
        std::pair<int, int> from;
        std::pair<int, int> to;
        // A double click at from, else a drag to to.
        bool doubleClick;
        QString selected;
        bool withoutCopyKey;
        BottomLeftRect firstLine;
        BottomLeftRect lastLine;
    };
    const std::vector<Case> cases = {
        {"a double-clicked word", middleOf(box(*first, 8)), {}, true, QStringLiteral("brave"), true,
         pointsOf(box(*first, 6)), pointsOf(box(*first, 10))},
        // Not read through accessibility, but from the primary selection the drag made.
        {"a drag across two paragraphs", leftOf(box(*first, 8)), rightOf(box(*second, 8)), false,
         QStringLiteral("ave new world of many words here.\n\nSecond pa"), true, pointsOf(box(*first, 8)),
         pointsOf(box(*second, 8))},
        {"a paragraph holding a link, dragged over", leftOf(box(*second, 0)), rightOf(box(*second, 34)), false,
         QStringLiteral("Second paragraph has a little link inside it."), true, pointsOf(box(*second, 0)),
         pointsOf(box(*second, 34))},
    };
    const QRect page = QRect(int(box(*first, 0).x), int(box(*first, 0).y), 500, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click below the text clears the selection; the next click is not part of a double click.
        ASSERT_TRUE(clickAt(page.x() + 400, page.y() + 150));
        eventually([] { return false; }, 600ms);
        ASSERT_TRUE(c.doubleClick ? clickAt(c.from.first, c.from.second, 2)
                                  : dragFromTo(c.from.first, c.from.second, c.to.first, c.to.second));
        const auto copied = ownCopy(platform, {QStringLiteral("ctrl+c")});
        ASSERT_EQ(copied, c.selected) << "the page as this row expects it";
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        // The pointer away from the selection, where an anchor at the pointer would show.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("1000")}),
                  0);
        keys.sent.clear();
        capture.setCopyWait(SelectionCapture::kCopyWait);

        test::LogCapture log;
        const auto captured = captureNow(capture, QStringLiteral("grammar"), serverTimeNow());
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        EXPECT_EQ(captured, copied) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(captured && captured->contains(kEmbeddedObject));
        EXPECT_EQ(keys.sent.empty(), c.withoutCopyKey);
        EXPECT_TRUE(log.lines().back().startsWith(QStringLiteral("Anchor: selection bounds ")))
            << log.lines().back().toStdString();
        expectOnTheLines(anchor, c.firstLine, c.lastLine);
        EXPECT_GE(anchor.x, pointsOf(box(*first, 0)).x - 3);
        if (c.doubleClick) {
            EXPECT_GE(anchor.x, c.firstLine.x - 3);
            EXPECT_LE(anchor.maxX(), c.lastLine.maxX() + 3) << "the word, not its paragraph";
        }
    }
}

// A paragraph of a web page wrapped over four lines, selected whole and from the middle of its first line
// to the middle of its last: the anchor covers the selection over its whole width, as the page paints it
// (magenta), whatever box Chromium gives the space that ends a wrapped line.
TEST_F(RealClientCaseTest, AWrappedParagraphInChromiumIsAnchoredOverItsWholeWidth) {
    const QString paragraph = kParagraph + QStringLiteral(" and back again the next day.");
    auto browser = ChromiumClient::startPage(
        QStringLiteral("<style>::selection { background: #ff00ff; color: #000000; }</style>"
                       "<p style=\"width:400px\">%1</p><p>Below it.</p>")
            .arg(paragraph));
    ASSERT_TRUE(browser->waitReady(*platform.windows));
    std::unique_ptr<AccessibleElement> words;
    ASSERT_TRUE(eventually([&] {
        const auto document = inspector.focusedElement(browser->processId());
        words = document ? document->embeddedAt(0) : nullptr;
        return words && words->boundsForRange({0, 1});
    }));
    // The paragraph's lines, as Chromium lays them out.
    std::vector<TextRange> lines;
    for (int offset = 0; offset < paragraph.size();) {
        const auto line = words->lineAt(offset);
        ASSERT_TRUE(line && line->end > offset);
        lines.push_back(*line);
        offset = line->end;
    }
    ASSERT_EQ(lines.size(), 4u) << "the page as this test expects it";
    const auto box = [&](int offset) { return words->boundsForRange({offset, offset + 1}).value_or(ApplicationRect{}); };
    const auto middleOf = [&](int offset) {
        const ApplicationRect r = box(offset);
        return std::pair<int, int>(int(r.x + r.width / 2), int(r.y + r.height / 2));
    };
    struct Case {
        const char* name;
        // A triple click at from, else a drag to to.
        std::pair<int, int> from;
        std::pair<int, int> to;
        bool tripleClick;
    };
    const int middleOfTheFirst = (lines[0].start + lines[0].end) / 2;
    const int middleOfTheLast = (lines[3].start + lines[3].end) / 2;
    const std::vector<Case> cases = {
        {"the whole paragraph", middleOf(middleOfTheFirst), {}, true},
        {"from the middle of the first line to the middle of the last", middleOf(middleOfTheFirst),
         middleOf(middleOfTheLast), false},
    };
    const ApplicationRect below = box(lines[3].start);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click below the text clears the selection; the next click is not part of a double click.
        ASSERT_TRUE(clickAt(int(below.x + 300), int(below.y + 120)));
        eventually([] { return false; }, 600ms);
        ASSERT_TRUE(c.tripleClick ? clickAt(c.from.first, c.from.second, 3)
                                  : dragFromTo(c.from.first, c.from.second, c.to.first, c.to.second));
        std::optional<QRect> painted;
        ASSERT_TRUE(eventually([&] {
            const auto before = painted;
            painted = test::screenAreaOf(qRgb(255, 0, 255));
            return painted && painted == before;
        }));
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("1000")}),
                  0);
        capture.setCopyWait(SelectionCapture::kCopyWait);

        test::LogCapture log;
        ASSERT_TRUE(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()).has_value())
            << log.lines().join(QLatin1Char('\n')).toStdString();
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        EXPECT_TRUE(log.lines().back().startsWith(QStringLiteral("Anchor: selection bounds ")))
            << log.lines().back().toStdString();
        const BottomLeftRect shown = pointsOf(ApplicationRect{double(painted->x()), double(painted->y()),
                                                              double(painted->width()), double(painted->height())});
        constexpr double kSpare = 3;
        // Chromium paints the space that ends a wrapped line; the anchor ends at the letter before it.
        constexpr double kSpace = 8;
        EXPECT_NEAR(anchor.x, shown.x, kSpare);
        EXPECT_LE(anchor.maxX(), shown.maxX() + kSpare);
        EXPECT_GE(anchor.maxX(), shown.maxX() - kSpace);
        EXPECT_NEAR(anchor.y, shown.y, kSpare);
        EXPECT_NEAR(anchor.maxY(), shown.maxY(), kSpare);
    }
}

// Atril keeps the focus on its document view, which holds no text; the selection is in the page below
// it. What is selected is captured from the page as atril's own copy gives it, and anchored on it.
TEST_F(RealClientCaseTest, APdfSelectionInAtrilIsCapturedFromThePageBelowItsFocus) {
    auto viewer = AtrilClient::start({QStringLiteral("Hello brave new world"), QStringLiteral("second line here")});
    ASSERT_TRUE(viewer->waitReady(*platform.windows));
    // Selected whole once, to find the page and where its characters are.
    std::unique_ptr<AccessibleElement> page;
    ASSERT_TRUE(eventually(
        [&] {
            typeKeys({QStringLiteral("ctrl+a")});
            const auto focused = inspector.focusedElement(viewer->processId());
            page = focused ? (focused->selectedText() ? nullptr : focused->selectionBelow()) : nullptr;
            if (!page && focused && focused->selectedText())
                page = inspector.focusedElement(viewer->processId());
            // Laid out once its characters have boxes.
            return page && page->selectedText() == QStringLiteral("Hello brave new world\nsecond line here") &&
                   page->boundsForRange({6, 7}).value_or(ApplicationRect{}).width > 0;
        },
        20s));
    struct Case {
        const char* name;
        int from;
        int to;
        QString selected;
        ApplicationRect fromBox = {};
        ApplicationRect toBox = {};
    };
    std::vector<Case> cases = {
        {"two words", 6, 14, QStringLiteral("brave new")},
        {"from a word to the next line", 12, 27, QStringLiteral("new world\nsecond")},
    };
    // Read while the page is selected whole: once the selection changes, atril may lay its page out anew,
    // and a slow machine then finds characters without boxes for a while.
    for (Case& c : cases) {
        c.fromBox = page->boundsForRange({c.from, c.from + 1}).value_or(ApplicationRect{});
        c.toBox = page->boundsForRange({c.to, c.to + 1}).value_or(ApplicationRect{});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApplicationRect from = c.fromBox;
        const ApplicationRect to = c.toBox;
        ASSERT_GT(from.width, 0);
        ASSERT_GT(to.width, 0);
        // A click on the page clears the selection.
        ASSERT_TRUE(clickAt(int(from.x), int(from.y + 120)));
        eventually([] { return false; }, 600ms);
        ASSERT_TRUE(dragFromTo(int(from.x + 1), int(from.y + from.height / 2), int(to.x + to.width - 1),
                               int(to.y + to.height / 2)));
        const auto copied = ownCopy(platform, {QStringLiteral("ctrl+c")});
        ASSERT_EQ(copied, c.selected) << "the document as this row expects it";
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("1000")}),
                  0);
        keys.sent.clear();

        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), copied) << log.lines().join(QLatin1Char('\n')).toStdString();
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "read from the page, not copied";
        expectOnTheLines(anchor, pointsOf(from), pointsOf(to));
        expectClipboardUntouched();
    }
}

// Atril shows each page of a document as a text of its own, which holds its part of a selection over
// several pages: the focused page's part alone is not what is selected. Such a selection is captured from
// atril's primary selection, which has all of it.
TEST_F(RealClientCaseTest, APdfSelectionOverTwoPagesInAtrilIsCapturedFromItsPrimarySelection) {
    auto viewer = AtrilClient::start(QList<QStringList>{{QStringLiteral("Hello brave new world")},
                                                        {QStringLiteral("second page here")}});
    ASSERT_TRUE(viewer->waitReady(*platform.windows));
    // Both pages selected, as accessibility shows them once the keys have been handled.
    ASSERT_TRUE(eventually(
        [&] {
            typeKeys({QStringLiteral("ctrl+a")});
            auto page = inspector.focusedElement(viewer->processId());
            if (page && !page->selectedText())
                page = page->selectionBelow();
            const auto next = page ? page->sibling(1) : nullptr;
            return page && page->selectedText() == QStringLiteral("Hello brave new world") && next &&
                   next->selectedText() == QStringLiteral("second page here");
        },
        20s));
    const auto copied = ownCopy(platform, {QStringLiteral("ctrl+c")});
    ASSERT_EQ(copied, QStringLiteral("Hello brave new worldsecond page here")) << "the document as this test expects it";
    platform.clipboard->setText(QStringLiteral("the user's clipboard"));
    // Cleared by a click on the page and selected again after the copy's key press, as a user selects and
    // then presses the shortcut.
    {
        const auto page = inspector.focusedElement(viewer->processId());
        const auto frame = page ? page->frame() : std::nullopt;
        ASSERT_TRUE(frame.has_value());
        ASSERT_TRUE(clickAt(int(frame->x + frame->width / 2), int(frame->y + frame->height - 5)));
    }
    eventually([] { return false; }, 600ms);
    // Atril claims the primary selection for a selection made by the pointer, not for its select-all.
    // The second page's frame as accessibility gives it is off; it lies right below the first.
    {
        const auto page = inspector.focusedElement(viewer->processId());
        const auto first = page ? page->frame() : std::nullopt;
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(dragFromTo(int(first->x + 1), int(first->y + 1), int(first->x + first->width - 1),
                               int(first->y + first->height * 3 / 2 + 8)));
    }
    ASSERT_TRUE(eventually([&] {
        return test::primaryTextOf(*platform.primarySelection, *platform.windows->activeWindow()) == copied &&
               platform.primarySelection->claimedSinceLastPress(serverTimeNow());
    }));
    keys.sent.clear();

    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), copied) << log.lines().join(QLatin1Char('\n')).toStdString();
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty()) << "no copy key";
}

// LibreOffice Writer shows each paragraph as a text of its own, which holds its part of a selection over
// several: such a selection is captured and checked by Writer's own copy, which has all of it, and
// Replace puts the result in place of all of it and of nothing else. A selection within a paragraph is
// read through accessibility. Writer is too heavy to install for the suite: the row runs where it is.
TEST_F(RealClientCaseTest, ASelectionOverTwoParagraphsInWriterIsCapturedAndReplacedWhole) {
    if (!LibreOfficeWriterClient::installed())
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    const QStringList document = {QStringLiteral("First paragraph stays here."),
                                  QStringLiteral("She go to school every day."), QStringLiteral("He have a dog at home."),
                                  QStringLiteral("Last paragraph stays too.")};
    const QStringList toSecondParagraph = {QStringLiteral("ctrl+Home"), QStringLiteral("Down"), QStringLiteral("Home")};
    const auto repeated = [](const QString& key, int times) {
        QStringList keys;
        for (int i = 0; i < times; ++i)
            keys.append(key);
        return keys;
    };
    struct Case {
        const char* name;
        QStringList select;
        // The focused paragraph's part of the selection, which tells that the keys have been handled.
        QString focusedPart;
        QString captured;
        std::vector<Chord> captureKeys;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"from the middle of one paragraph into the middle of the next",
         toSecondParagraph + repeated(QStringLiteral("Right"), 7) +
             QStringList{QStringLiteral("shift+Down"), QStringLiteral("shift+Home")} +
             repeated(QStringLiteral("shift+Right"), 7),
         QStringLiteral("He have"), QStringLiteral("to school every day.\nHe have"), {{Qt::ControlModifier, Qt::Key_C}},
         {document[0], QStringLiteral("She go RESULT a dog at home."), document[3]}},
        {"within one paragraph", toSecondParagraph + repeated(QStringLiteral("Right"), 10) +
                                     repeated(QStringLiteral("shift+Right"), 6),
         QStringLiteral("school"), QStringLiteral("school"), {},
         {document[0], QStringLiteral("She go to RESULT every day."), document[2], document[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = LibreOfficeWriterClient::start(document);
        ASSERT_TRUE(writer->waitReady(*platform.windows, inspector));
        ASSERT_EQ(writer->paragraphs(inspector), document);
        ASSERT_TRUE(typeKeys(c.select));
        ASSERT_TRUE(accessibleSelectionIs(writer->processId(), c.focusedPart));
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        keys.sent.clear();

        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.captured) << log.lines().join(QLatin1Char('\n')).toStdString();
        capture.selectionAnchorRect();
        EXPECT_EQ(keys.sent, c.captureKeys);
        ASSERT_TRUE(putOnClipboard(QStringLiteral("RESULT")));
        EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(eventually([&] { return writer->paragraphs(inspector) == c.after; }))
            << writer->paragraphs(inspector).join(QLatin1Char('|')).toStdString();
    }
}

// LibreOffice Calc's sheet says it manages its descendants, millions of cells made as they are asked
// for: a capture goes through none of them, nor asks Calc to. A word selected in the cell being edited is
// read through the element that holds the focus, anchored on it and replaced; after ten presses Calc
// copies as before and is no busier than before them.
TEST_F(RealClientCaseTest, AWordInTheCellBeingEditedInCalcIsCapturedAndReplacedAndCalcStaysItself) {
    if (!LibreOfficeCalcClient::installed())
        GTEST_SKIP() << "LibreOffice Calc is not installed";
    auto calc = LibreOfficeCalcClient::start({QStringLiteral("She go to school every day.")});
    ASSERT_TRUE(calc->waitReady(*platform.windows));
    // Follows the focus from here on, as the program's reader does from its start.
    inspector.focusedElement(calc->processId());
    // A loaded Calc answers the test's own questions in seconds. Given up on at the reader's bound, each
    // would be asked again while Calc still owes the answer, and the owed questions pile up ahead of the
    // keys: the test waits for its answers. The reader under test keeps the program's bounds.
    atspi_set_timeout(int(kPatientCall.count()), int(kPatientCall.count()));
    const QStringList selectGo = {QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right"),
                                  QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("shift+Right"),
                                  QStringLiteral("shift+Right")};
    // Keys typed before Calc takes them may have moved its cursor: it goes back to the first cell.
    const QStringList editFirstCell = {QStringLiteral("Escape"), QStringLiteral("ctrl+Home"), QStringLiteral("F2")};
    const auto wordSelected = [&] {
        return selectUntilShown([&] { return typeKeys(editFirstCell + selectGo); },
                                [&] { return selectionSettlesOn(calc->processId(), QStringLiteral("go")); });
    };
    // On a loaded machine a Calc just started now and then answers nothing over accessibility for a minute,
    // before any capture: the set-up starts it once more rather than fail on a press never made.
    if (!wordSelected()) {
        std::cerr << "Calc never showed the word selected, started again: "
                  << focusSeen(calc->processId()).toStdString() << '\n';
        calc.reset();
        calc = LibreOfficeCalcClient::start({QStringLiteral("She go to school every day.")});
        ASSERT_TRUE(calc->waitReady(*platform.windows));
        inspector.focusedElement(calc->processId());
        ASSERT_TRUE(wordSelected()) << focusSeen(calc->processId()).toStdString();
    }
    const auto cell = inspector.focusedElement(calc->processId());
    ASSERT_TRUE(cell);
    const auto word = cell->boundsForRange({4, 6});
    ASSERT_TRUE(word);
    const auto idleCpu = [&] {
        const auto before = calc->cpuTime();
        eventually([] { return false; }, 2s);
        return calc->cpuTime() - before;
    };
    const auto idleBefore = idleCpu();

    constexpr int kPresses = 10;
    for (int press = 0; press < kPresses; ++press) {
        SCOPED_TRACE(press);
        keys.sent.clear();
        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("go"))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "read through accessibility, not copied";
        expectOnTheLines(anchor, pointsOf(*word), pointsOf(*word));
        EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Accessibility reader gave no answer")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    expectClipboardUntouched();
    const auto idleAfter = idleCpu();
    // Asked for its cells, Calc goes on making them for minutes, a whole processor's worth.
    EXPECT_LT(idleAfter, idleBefore + 500ms) << "before the presses " << idleBefore.count() << " ns, after "
                                             << idleAfter.count() << " ns";
    // The clipboard is still the user's, which Calc never held: Calc takes it with its copy. Read as
    // the capture reads a copy.
    const auto calcCopies = [&] {
        if (!typeKeys({QStringLiteral("ctrl+c")}))
            return false;
        return eventually([&] {
            QObject context;
            std::optional<ClipboardText> read;
            platform.clipboard->readText(&context, [&](ClipboardText text) { read = std::move(text); }, std::nullopt);
            test::turnUntil([&] { return read.has_value(); }, 5s);
            return read && read->text == QStringLiteral("go");
        });
    };
    EXPECT_TRUE(calcCopies()) << "Calc's own copy";
    ASSERT_TRUE(selectUntilShown([&] { return typeKeys(selectGo); },
                                 [&] { return selectionSettlesOn(calc->processId(), QStringLiteral("go")); }))
        << focusSeen(calc->processId()).toStdString();

    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("go"));
    capture.selectionAnchorRect();
    ASSERT_TRUE(putOnClipboard(QStringLiteral("goes")));
    test::LogCapture log;
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(eventually([&] {
        const auto edited = inspector.focusedElement(calc->processId());
        return edited && edited->text({0, edited->characterCount().value_or(0)}) ==
                             QStringLiteral("She goes to school every day.");
    }));
}

// Kate's editor, asked by a program that has just started: the first capture in a Kate process is
// anchored on the selection, as every later one is, never at the pointer.
TEST_F(RealClientCaseTest, TheFirstCaptureInKateIsAnchoredOnTheSelection) {
    if (QStandardPaths::findExecutable(QStringLiteral("kate")).isEmpty())
        GTEST_SKIP() << "Kate is not installed";
    auto kate = QtApplicationClient::start(QtApplicationClient::Application::Kate, kSentence);
    ASSERT_TRUE(kate->waitReady(*platform.windows, inspector, 60s));
    ASSERT_TRUE(selectOnFirstLineUntilShown(*kate, 6, 11, QStringLiteral("brave")));
    const auto editor = inspector.focusedElement(kate->processId());
    ASSERT_TRUE(editor);
    const auto first = editor->boundsForRange({6, 7});
    const auto last = editor->boundsForRange({10, 11});
    ASSERT_TRUE(first && last);
    // Away from the selection.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("1000")}),
              0);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Anchor: selection bounds")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        // Kate gives its characters' boxes the line's top and no height: the anchor runs over the word
        // from that top down.
        const BottomLeftRect from = pointsOf(*first);
        const BottomLeftRect to = pointsOf(*last);
        EXPECT_NEAR(anchor.x, from.x, 3);
        EXPECT_NEAR(anchor.maxX(), to.maxX(), 3);
        EXPECT_NEAR(anchor.maxY(), from.maxY(), 3);
        EXPECT_GT(anchor.height, 0);
    }
}

// Kate's terminal panel is Konsole's terminal part, and Kate binds Shift+Insert twice ("Ambiguous
// shortcut detected"), so that nothing pastes with it there: the single line goes in with the part's own
// Ctrl+Shift+V and shows at the prompt, waiting for the user's Return.
TEST_F(RealClientCaseTest, KatesTerminalPanelGetsTheSingleLineAtItsPrompt) {
    if (QStandardPaths::findExecutable(QStringLiteral("kate")).isEmpty())
        GTEST_SKIP() << "Kate is not installed";
    std::unique_ptr<QtApplicationClient> kate;
    ASSERT_NO_FATAL_FAILURE(startKateInItsTerminalPanel(kate));
    const auto terminalShows = [&](const QString& text) { return kateTerminalShows(*kate, text); };
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("echo typed-")}), 0);
    ASSERT_TRUE(terminalShows(QStringLiteral("echo typed-")));
    keys.sent.clear();

    ASSERT_TRUE(putOnClipboard(QStringLiteral("bold")));
    test::LogCapture log;
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V}}));
    EXPECT_TRUE(terminalShows(QStringLiteral("echo typed-bold"))) << focusSeen(kate->processId()).toStdString();
}

// Once the panel has scrolled (40 lines of output), the text its accessibility gives stops following
// the screen: a line that arrived may not show there. It still arrives, and the Replace never says that
// it did not.
TEST_F(RealClientCaseTest, KatesTerminalPanelAfterItScrolledGetsTheLineAndNeverSaysItDidNotArrive) {
    if (QStandardPaths::findExecutable(QStringLiteral("kate")).isEmpty())
        GTEST_SKIP() << "Kate is not installed";
    QTemporaryDir folder;
    const QString arrived = folder.filePath(QStringLiteral("arrived"));
    std::unique_ptr<QtApplicationClient> kate;
    ASSERT_NO_FATAL_FAILURE(startKateInItsTerminalPanel(kate));
    const QString scrolled = folder.filePath(QStringLiteral("scrolled"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("type"), QStringLiteral("seq 40; touch ") + scrolled + QStringLiteral("\n")}),
              0);
    ASSERT_TRUE(eventually([&] { return QFile::exists(scrolled); }));
    eventually([] { return false; }, 500ms);
    keys.sent.clear();

    ASSERT_TRUE(putOnClipboard(QStringLiteral("touch ") + arrived));
    test::LogCapture log;
    const PasteOutcome outcome = pasteNow(capture);
    EXPECT_TRUE(outcome == PasteOutcome::pasted || outcome == PasteOutcome::unconfirmed)
        << int(outcome) << "\n" << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V}}));
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(arrived); })) << "the line arrived and ran after Return";
}

// Konsole shows its text through accessibility: a single line pasted at its prompt shows there, and the
// Replace says it was pasted.
TEST_F(RealClientCaptureTest, KonsoleConfirmsASingleLineReplaceAtItsPrompt) {
    if (QStandardPaths::findExecutable(QStringLiteral("konsole")).isEmpty())
        GTEST_SKIP() << "Konsole is not installed";
    auto terminal = QterminalClient::startKonsole(kSentence);
    ASSERT_TRUE(terminal->waitReady(*platform.windows, 40s));
    const std::optional<QString> selected = selectARow(*terminal);
    ASSERT_TRUE(selected.has_value());
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), selected);
    capture.selectionAnchorRect();
    const QString ran = terminal->directory() + QStringLiteral("/ran");
    ASSERT_TRUE(putOnClipboard(QStringLiteral("touch ") + ran));
    keys.sent.clear();
    test::LogCapture log;
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(ran)) << "typed, not run";
    ASSERT_TRUE(typeKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(eventually([&] { return QFile::exists(ran); }));
}

// zathura shows no text through accessibility and does nothing with the copy key: what is selected in
// its page is in the primary selection only, where the capture reads it, sending no key. A click clears
// the selection, which zathura goes on owning: that one is not captured.
TEST_F(RealClientCaptureTest, AReadersSelectionIsCapturedFromThePrimarySelectionAndOneClickedAwayIsNot) {
    auto reader = ZathuraClient::start({QStringLiteral("Hello brave new world"), QStringLiteral("second line here")});
    ASSERT_TRUE(reader->waitReady(*platform.windows));
    const WindowId window = *reader->window();
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    constexpr int kRounds = 2;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto selected =
            reader->selectARow(*platform.windows, [&] { return test::primaryTextOf(*platform.primarySelection, window); });
        ASSERT_TRUE(selected.has_value());
        keys.sent.clear();

        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), selected)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        capture.selectionAnchorRect();
        EXPECT_TRUE(keys.sent.empty()) << "no copy key";
        expectClipboardUntouched();

        ASSERT_TRUE(reader->clickBelowTheText(*platform.windows));
        eventually([] { return false; }, 300ms);
        ASSERT_EQ(test::primaryTextOf(*platform.primarySelection, window), selected) << "it keeps its selection";
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), std::nullopt);
        capture.selectionAnchorRect();
        expectClipboardUntouched();
        eventually([] { return false; }, 600ms); // the next drag is no double click
    }
}

// QTerminal's view holds the focus and shows no text through accessibility: a line selected in it is
// captured through its copy key, Ctrl+Shift+C, never the interrupt.
TEST_F(RealClientCaptureTest, QterminalGivesALineSelectedInItThroughItsCopyKey) {
    auto terminal = QterminalClient::start(kSentence);
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    const std::optional<QString> selected = selectARow(*terminal);
    ASSERT_TRUE(selected.has_value());
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    keys.sent.clear();

    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), serverTimeNow()), selected) << log.lines().join(QLatin1Char('\n')).toStdString();
    capture.selectionAnchorRect();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C}}));
}

namespace {

// The clipboard's owner as the server has it.
xcb_window_t clipboardOwner() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
    xcb_get_selection_owner_reply_t* owner =
        atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
    const xcb_window_t window = owner ? owner->owner : XCB_NONE;
    free(owner);
    free(atom);
    xcb_disconnect(c);
    return window;
}

} // namespace

// Another application may set the clipboard at any moment of a Replace into a terminal that copies with a
// chord: here right after the terminal has answered the check's copy, before the capture has read it or
// before it could. That clipboard is newer than anything the capture holds, and stays; nothing is pasted.
TEST_F(RealClientCaptureTest, AClipboardSetRightAfterTheChecksCopyIsNeverOverwritten) {
    // Whether the program's event loop runs between the terminal's copy and the other application's: where
    // it does not, the check's read of the copy goes to the other application.
    for (const bool readBetween : {true, false}) {
        SCOPED_TRACE(readBetween ? "read between the two copies" : "read after both");
        std::unique_ptr<QterminalClient> terminal;
        std::unique_ptr<TextWindowClient> other;
        ASSERT_NO_FATAL_FAILURE(captureATerminalRowBesideAnotherClipboardOwner(terminal, other));
        const xcb_window_t ours = clipboardOwner();
        const auto terminalCopied = [&] {
            const xcb_window_t owner = clipboardOwner();
            return owner != ours && owner != xcb_window_t(other->windowId()) && owner != XCB_NONE;
        };
        const auto withoutTheEventLoop = [](const std::function<bool()>& done) {
            for (int tries = 0; tries < 500; ++tries) {
                if (done())
                    return true;
                std::this_thread::sleep_for(10ms);
            }
            return false;
        };
        bool tookOver = false;
        keys.afterKey = [&](const Chord& chord) {
            if (chord.key != Qt::Key_C)
                return;
            if (readBetween) {
                tookOver = eventually(terminalCopied) && other->request(QStringLiteral("own")) == QStringLiteral("ok");
                return;
            }
            tookOver = withoutTheEventLoop(terminalCopied) && other->tell(QStringLiteral("own")) &&
                       withoutTheEventLoop([&] { return clipboardOwner() == xcb_window_t(other->windowId()); });
        };
        keys.sent.clear();
        test::LogCapture log;

        const PasteOutcome outcome = pasteNow(capture);
        keys.afterKey = nullptr;
        ASSERT_TRUE(tookOver);
        if (!readBetween) {
            EXPECT_EQ(other->answer(), QStringLiteral("ok"));
        }
        EXPECT_NE(outcome, PasteOutcome::pasted) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C}})) << "no paste key";
        eventually([] { return false; }, 300ms);
        platform.clipboard->synchronize();
        EXPECT_EQ(clipboardOwner(), xcb_window_t(other->windowId()));
        EXPECT_EQ(platform.clipboard->text(), QStringLiteral("newer")) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

// Another application takes the clipboard while the user still holds Shift after pressing Replace: the
// check's copy would go over it once the keys are up. Its clipboard is newer than the result, and stays;
// no key goes to the terminal.
TEST_F(RealClientCaptureTest, AClipboardTakenWhileTheUserHoldsTheKeysIsNeitherOverwrittenNorPasted) {
    std::unique_ptr<QterminalClient> terminal;
    std::unique_ptr<TextWindowClient> other;
    ASSERT_NO_FATAL_FAILURE(captureATerminalRowBesideAnotherClipboardOwner(terminal, other));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Shift_L")}), 0);
    bool tookOver = false;
    QTimer::singleShot(300ms, [&] { tookOver = other->request(QStringLiteral("own")) == QStringLiteral("ok"); });
    QTimer::singleShot(600ms, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Shift_L")});
    });
    keys.sent.clear();
    test::LogCapture log;

    EXPECT_EQ(pasteNow(capture), PasteOutcome::clipboardTaken) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(tookOver);
    EXPECT_TRUE(keys.sent.empty()) << "neither the check's copy nor a paste key";
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(clipboardOwner(), xcb_window_t(other->windowId()));
    platform.clipboard->synchronize();
    EXPECT_EQ(platform.clipboard->text(), QStringLiteral("newer"));
}

// A VTE terminal's caret stays at the prompt below a line selected with a triple click: whether VTE
// shows that selection through accessibility or the copy brings it, the anchor is on the selected line
// (where the pointer clicked), never at the prompt.
TEST_F(RealClientCaptureTest, ALineSelectedInAVteTerminalIsAnchoredOnThatLineNotAtThePrompt) {
    auto terminal = LxterminalClient::start(QStringLiteral("Hello brave new world\nsecond line here"));
    ASSERT_TRUE(terminal->waitReady(*platform.windows));
    const WindowId window = *terminal->window();
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(terminal->clickBelowTheText(*platform.windows));
        // The terminal keeps owning its cleared selection: ours until it selects again.
        ASSERT_TRUE(eventually([&] {
            platform.primarySelection->setText(QStringLiteral("not the terminal's"));
            return platform.primarySelection->offersText();
        }));
        eventually([] { return false; }, 600ms);
        int rowY = 0;
        const auto selected = terminal->selectALine(
            *platform.windows, [&] { return test::primaryTextOf(*platform.primarySelection, window); }, &rowY);
        ASSERT_TRUE(selected.has_value());

        test::LogCapture log;
        const auto captured = captureNow(capture, QStringLiteral("grammar"), serverTimeNow());
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        ASSERT_TRUE(captured.has_value()) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(captured->trimmed(), selected->trimmed());
        // The row in bottom-left points (the session's screen is at scale 1).
        const double row = screenHeight - rowY;
        EXPECT_LE(anchor.y, row) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_GE(anchor.maxY(), row) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_LT(anchor.height, 60);
    }
}

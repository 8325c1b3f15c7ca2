#include "capture/CaptureJob.h"
#include "capture/PasteJob.h"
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

#include <QTimer>

#include <memory>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;
using namespace std::chrono_literals;

namespace {

constexpr WindowId kWindow{11};

// One capture or paste against scripted applications, each job made afresh by its scenario.
class DesktopJobTest : public ::testing::Test, public test::FakeCaptureDesktop {
public:
    DesktopJobTest() {
        screens.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
        windows.active = kWindow;
        windows.activatable = {kWindow.value};
        windows.processIds.insert(kWindow.value, 4242);
        proc.addProcess(4242, {QStringLiteral("/dev/null")});
    }

    // The target application's answer to a synthetic copy.
    void copyGives(const QString& text) {
        keys.onKey = [this, text](Qt::KeyboardModifiers, Qt::Key key) {
            if (key == Qt::Key_C)
                clipboard.setTextFromOtherApplication(text, kWindow.value);
        };
    }
    void focusOn(std::optional<QString> selected, bool terminal = false) {
        accessibility.trusted = true;
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedText = std::move(selected);
        accessibility.focused->terminal = terminal;
    }
    // An editor whose selection accessibility shows and cannot read: where a copy key goes.
    void editorHoldingASelection() {
        focusOn(std::nullopt);
        accessibility.focused->editableText = true;
        accessibility.focused->selectedRange = TextRange{0, 5};
    }
    // Applications as a scenario finds them.
    void reset() {
        windows.active = kWindow;
        windows.classes.clear();
        accessibility.trusted = false;
        accessibility.focused.reset();
        primary.owner.reset();
        primary.text.reset();
        primary.offered.clear();
        keys.onKey = nullptr;
        keys.modifiersHeld = false;
        keys.sent.clear();
        clipboard.setText(QString());
    }
    // "brave" captured through a terminal's copy key, and "bold" on the clipboard for its Replace.
    void captureInATerminalAndPutTheResult(SelectionCapture& selection) {
        selection.setCopyWait(200ms);
        windows.classes.insert(kWindow.value, {QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce4-terminal")});
        focusOn(std::nullopt, true);
        copyGives(QStringLiteral("brave"));
        ASSERT_EQ(captureNow(selection, QStringLiteral("grammar")), QStringLiteral("brave"));
        selection.selectionAnchorRect();
        clipboard.setText(QStringLiteral("bold"));
        keys.sent.clear();
    }
    CaptureEnvironment environment() {
        return {service, clipboard, primary, keys, windows, terminals, 200ms, 200ms};
    }

    TerminalRecognition terminals{windows, proc.path()};
};

struct Scenario {
    const char* name;
    // Sets the applications up and makes the job.
    std::function<std::unique_ptr<DesktopJob>(DesktopJobTest&)> make;
    // What the job ends with when it runs to its end, and once it is killed.
    std::function<bool(DesktopJob&)> endsAsItShould;
    std::function<bool(DesktopJob&)> endsKilled;
};

std::unique_ptr<DesktopJob> capture(DesktopJobTest& test) {
    return std::make_unique<CaptureJob>(test.environment(), QStringLiteral("grammar"), std::nullopt);
}

std::unique_ptr<DesktopJob> paste(DesktopJobTest& test, CaptureJob::Captured captured) {
    return std::make_unique<PasteJob>(test.environment(), std::move(captured));
}

bool captured(DesktopJob& job) { return static_cast<CaptureJob&>(job).text() == QStringLiteral("brave"); }
bool capturedNothing(DesktopJob& job) {
    return !static_cast<CaptureJob&>(job).text() && !static_cast<CaptureJob&>(job).captured();
}
bool pasted(DesktopJob& job) { return static_cast<PasteJob&>(job).outcome() == PasteOutcome::pasted; }
bool interrupted(DesktopJob& job) { return static_cast<PasteJob&>(job).outcome() == PasteOutcome::interrupted; }

const QStringList kTerminalClass{QStringLiteral("xfce4-terminal"), QStringLiteral("Xfce4-terminal")};
const QStringList kXtermClass{QStringLiteral("xterm"), QStringLiteral("XTerm")};

std::vector<Scenario> scenarios() {
    return {
        {"a capture through accessibility",
         [](DesktopJobTest& t) {
             t.focusOn(QStringLiteral("brave"));
             return capture(t);
         },
         captured, capturedNothing},
        {"a capture through the copy key",
         [](DesktopJobTest& t) {
             t.editorHoldingASelection();
             t.copyGives(QStringLiteral("brave"));
             return capture(t);
         },
         captured, capturedNothing},
        {"a capture through a terminal's Shift copy key",
         [](DesktopJobTest& t) {
             t.windows.classes.insert(kWindow.value, kTerminalClass);
             t.focusOn(std::nullopt, true);
             t.copyGives(QStringLiteral("brave"));
             return capture(t);
         },
         captured, capturedNothing},
        {"a capture of an xterm's primary selection",
         [](DesktopJobTest& t) {
             t.windows.classes.insert(kWindow.value, kXtermClass);
             t.primary.owner = kWindow;
             t.primary.text = QStringLiteral("brave");
             return capture(t);
         },
         captured, capturedNothing},
        {"a paste after a second copy confirms the selection",
         [](DesktopJobTest& t) {
             t.editorHoldingASelection();
             t.copyGives(QStringLiteral("brave"));
             t.clipboard.setText(QStringLiteral("bold"));
             return paste(t, {kWindow, QStringLiteral("brave"), false});
         },
         pasted, interrupted},
        {"a paste confirmed through accessibility",
         [](DesktopJobTest& t) {
             t.focusOn(QStringLiteral("brave"));
             t.clipboard.setText(QStringLiteral("bold"));
             return paste(t, {kWindow, QStringLiteral("brave"), true});
         },
         pasted, interrupted},
        {"a paste into a terminal with Shift chords",
         [](DesktopJobTest& t) {
             t.windows.classes.insert(kWindow.value, kTerminalClass);
             t.focusOn(std::nullopt, true);
             t.copyGives(QStringLiteral("brave"));
             t.clipboard.setText(QStringLiteral("bold"));
             return paste(t, {kWindow, QStringLiteral("brave"), false});
         },
         pasted, interrupted},
        {"a paste of the selection into an xterm",
         [](DesktopJobTest& t) {
             t.windows.classes.insert(kWindow.value, kXtermClass);
             t.clipboard.setText(QStringLiteral("bold"));
             return paste(t, {kWindow, QStringLiteral("brave"), false});
         },
         pasted, interrupted},
    };
}

// What a job did: its steps, the keys sent, how often it finished, and what came after the end.
struct JobRun {
    QStringList steps;
    int finishes = 0;
    std::size_t keysAtEnd = 0;
    int stepsAfterEnd = 0;
};

// Runs the job to its end, or kills it as it starts step killAt; then turns the event loop on for longer
// than any of its waits, to see that nothing of it follows.
JobRun runJob(DesktopJobTest& t, DesktopJob& job, std::optional<int> killAt) {
    JobRun run;
    QObject::connect(&job, &DesktopJob::stepping, [&](const QString& step) {
        if (run.finishes > 0)
            ++run.stepsAfterEnd;
        run.steps << step;
        if (killAt && run.steps.size() == *killAt + 1)
            job.kill();
    });
    QObject::connect(&job, &DesktopJob::finished, [&] {
        ++run.finishes;
        run.keysAtEnd = t.keys.sent.size();
    });
    job.start();
    turnUntil([&] { return run.finishes > 0; }, 5s);
    turnUntil([] { return false; }, 250ms);
    return run;
}

TEST_F(DesktopJobTest, AJobFinishesOnceWhetherItRunsToItsEndOrIsKilledAtAnyStep) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        std::vector<QString> keysOfTheWholeRun;
        QStringList steps;
        {
            reset();
            const std::unique_ptr<DesktopJob> job = scenario.make(*this);
            const JobRun whole = runJob(*this, *job, std::nullopt);
            EXPECT_EQ(whole.finishes, 1);
            EXPECT_FALSE(job->wasKilled());
            EXPECT_TRUE(scenario.endsAsItShould(*job));
            EXPECT_EQ(whole.stepsAfterEnd, 0);
            EXPECT_EQ(keys.sent.size(), whole.keysAtEnd) << "a key after the end";
            steps = whole.steps;
        }
        ASSERT_FALSE(steps.isEmpty());
        for (int at = 0; at < steps.size(); ++at) {
            SCOPED_TRACE(steps[at].toStdString() + " (step " + std::to_string(at) + ")");
            reset();
            const std::unique_ptr<DesktopJob> job = scenario.make(*this);
            const JobRun killed = runJob(*this, *job, at);
            EXPECT_EQ(killed.finishes, 1);
            EXPECT_TRUE(job->wasKilled());
            EXPECT_TRUE(scenario.endsKilled(*job));
            EXPECT_EQ(killed.stepsAfterEnd, 0) << killed.steps.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(keys.sent.size(), killed.keysAtEnd) << "a key sent after the kill";
            // Its check's copy took the result from the clipboard: the result goes back before the end.
            if (dynamic_cast<PasteJob*>(job.get())) {
                EXPECT_TRUE(clipboard.ownsContent());
                EXPECT_EQ(clipboard.text(), QStringLiteral("bold"));
            }
            job->kill();
            EXPECT_EQ(killed.finishes, 1) << "killed again";
        }
    }
}

// Starts the job while the user holds the shortcut's modifiers; after a moment, meanwhile() happens and
// the user lets go. Turns the event loop on for longer than any of the job's waits; how often it finished.
int runHoldingTheKeys(DesktopJobTest& t, DesktopJob& job, const std::function<void()>& meanwhile) {
    t.keys.modifiersHeld = true;
    int finishes = 0;
    QObject::connect(&job, &DesktopJob::finished, [&] { ++finishes; });
    QObject context;
    QTimer::singleShot(100ms, &context, [&] {
        meanwhile();
        t.keys.modifiersHeld = false;
    });
    job.start();
    turnUntil([] { return false; }, 1500ms);
    t.keys.modifiersHeld = false;
    return finishes;
}

// The user still holds the shortcut's modifiers while the job waits to send its key; the job is killed
// meanwhile (a new shortcut, the panel closed), and the user then lets go: nothing is typed.
TEST_F(DesktopJobTest, AJobKilledWhileItWaitsForTheUsersKeysTypesNothingOnceTheyAreUp) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        reset();
        const std::unique_ptr<DesktopJob> job = scenario.make(*this);
        const std::size_t before = keys.sent.size();
        EXPECT_EQ(runHoldingTheKeys(*this, *job, [&] { job->kill(); }), 1);
        if (job->wasKilled()) {
            EXPECT_EQ(keys.sent.size(), before) << "a key typed after the kill";
        }
    }
}

// The focus moves to another window while the job waits for the user to let go of the shortcut's keys
// (a click, a window that pops up): its key would go there, to a window whose facts were never looked at,
// which may be a terminal. Nothing is typed, and the job still ends.
TEST_F(DesktopJobTest, NoKeyGoesOutOnceTheFocusHasMovedToAnotherWindow) {
    constexpr WindowId kOther{12};
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        reset();
        const std::unique_ptr<DesktopJob> job = scenario.make(*this);
        EXPECT_EQ(runHoldingTheKeys(*this, *job, [&] { windows.active = kOther; }), 1);
        EXPECT_TRUE(keys.sent.empty()) << "a key sent into the window that took the focus";
        // It says that it did not paste: its check's copy, or its paste key, did not go out.
        if (auto* pasteJob = dynamic_cast<PasteJob*>(job.get())) {
            EXPECT_TRUE(pasteJob->outcome() == PasteOutcome::windowUnreachable ||
                        pasteJob->outcome() == PasteOutcome::noLongerSelected)
                << int(pasteJob->outcome());
        }
    }
}

// A new shortcut press ends the paste still waiting to type: it tells its end as interrupted and types
// nothing, and the capture the press asked for runs.
TEST_F(DesktopJobTest, ANewShortcutEndsThePasteStillRunningBeforeItsKey) {
    SelectionCapture selection{service, clipboard, primary, keys, windows, screens, proc.path()};
    ASSERT_NO_FATAL_FAILURE(captureInATerminalAndPutTheResult(selection));
    keys.modifiersHeld = true;
    std::vector<PasteOutcome> outcomes;
    selection.simulatePaste([&](PasteOutcome outcome) { outcomes.push_back(outcome); });
    turnUntil([] { return false; }, 100ms);
    ASSERT_TRUE(selection.isRunning());

    std::vector<std::optional<QString>> texts;
    selection.captureSelectedText(QStringLiteral("translation"),
                                  [&](std::optional<QString> text) { texts.push_back(std::move(text)); });
    // Told once the capture has ended, whose copy may have taken the clipboard.
    EXPECT_TRUE(outcomes.empty());
    keys.modifiersHeld = false;
    ASSERT_TRUE(settle(selection));
    EXPECT_EQ(texts, std::vector<std::optional<QString>>({QStringLiteral("brave")}));
    EXPECT_EQ(outcomes, std::vector<PasteOutcome>({PasteOutcome::interrupted}));
    for (const FakeKeyInjector::SentKey& key : keys.sent)
        EXPECT_NE(key.key, Qt::Key_V) << "the paste's key after its end";
    EXPECT_EQ(outcomes.size(), 1u);
}

// The shortcut pressed again once the check's copy has gone out: the paste types nothing more, puts the
// result back where the copy took it, and only then does the capture run; the paste's end is told after
// the capture, with the clipboard as the capture left it.
TEST_F(DesktopJobTest, AShortcutAfterThePastesCheckCopyPutsTheResultBackBeforeTheCapture) {
    SelectionCapture selection{service, clipboard, primary, keys, windows, screens, proc.path()};
    ASSERT_NO_FATAL_FAILURE(captureInATerminalAndPutTheResult(selection));
    std::vector<std::optional<QString>> texts;
    std::optional<QString> clipboardBeforeTheCapture;
    QObject context;
    keys.onKey = [&](Qt::KeyboardModifiers, Qt::Key key) {
        if (key != Qt::Key_C)
            return;
        clipboard.setTextFromOtherApplication(QStringLiteral("brave"), kWindow.value);
        if (keys.sent.size() > 1) {
            // The capture's own copy: what it found on the clipboard is the paste's put back.
            clipboardBeforeTheCapture = clipboard.ownsContent() ? clipboard.text() : std::nullopt;
            return;
        }
        QTimer::singleShot(0, &context, [&] {
            selection.captureSelectedText(QStringLiteral("translation"),
                                          [&](std::optional<QString> text) { texts.push_back(std::move(text)); });
        });
    };
    std::vector<PasteOutcome> outcomes;
    bool resultOnClipboardWhenTold = true;
    selection.simulatePaste([&](PasteOutcome outcome) {
        outcomes.push_back(outcome);
        resultOnClipboardWhenTold = clipboard.ownsContent() && clipboard.text() == QStringLiteral("bold");
        EXPECT_EQ(texts.size(), 1u) << "told before the capture ended";
    });
    turnUntil([&] { return !outcomes.empty(); }, 5s);
    EXPECT_EQ(outcomes, std::vector<PasteOutcome>({PasteOutcome::interrupted}));
    EXPECT_EQ(clipboardBeforeTheCapture, QStringLiteral("bold"));
    EXPECT_EQ(texts, std::vector<std::optional<QString>>({QStringLiteral("brave")}));
    EXPECT_FALSE(resultOnClipboardWhenTold) << "the capture's copy holds the clipboard";
    for (const FakeKeyInjector::SentKey& key : keys.sent)
        EXPECT_NE(key.key, Qt::Key_V) << "the paste's key after its end";
}

// The panel closed while its capture still waits on the application: the capture ends then and there,
// tells nothing, and sends no key.
TEST_F(DesktopJobTest, ACancelledCaptureDeliversNothingAndSendsNoKey) {
    SelectionCapture selection{service, clipboard, primary, keys, windows, screens, proc.path()};
    editorHoldingASelection();
    copyGives(QStringLiteral("brave"));
    keys.modifiersHeld = true;
    int deliveries = 0;
    selection.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString>) { ++deliveries; });
    turnUntil([] { return false; }, 100ms);
    selection.cancel();
    EXPECT_FALSE(selection.isRunning());
    keys.modifiersHeld = false;
    turnUntil([] { return false; }, 400ms);
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(keys.sent.empty());
}

} // namespace

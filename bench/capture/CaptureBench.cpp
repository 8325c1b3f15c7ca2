// Shortcut to captured text and anchor, in a running program, against real clients under the test
// session's X display: the GTK window, a Qt 6 window, FeatherPad (Qt 5), Qt Designer (Qt 6) and xterm
// (warm, and cold: the first capture of a program just started; and under a class of its own),
// 200 KB selected in a GTK text view, in FeatherPad and in Chromium (with its accessibility tree), and a
// word and 200 KB through the copy of a window without accessibility; and a shortcut with nothing
// selected in a window without accessibility, in xterm and in LXTerminal (VTE), which answers "nothing"
// as soon as it can; and in FeatherPad (Qt 5), LXTerminal and Chromium after a selection was made and
// cleared, which they keep owning, with LXTerminal's selection captured while it stands; a word through
// the copy while the user's clipboard belongs to an owner that never answers, drips, sends pieces for
// ever or dies midway, or holds 200 KB of text and HTML; and the copy of an application that takes the
// clipboard 600 ms after the copy key and never the primary selection. Each repetition
// is one capture (captureSelectedText, then selectionAnchorRect); read the median. Each row also counts
// the longest the event loop went without turning during a capture (event_loop_gap_ms, in its "max" row
// over the repetitions): painting, the tray and a second shortcut wait that long; and the anchor step
// (anchor_ms): the capture's last accessibility read, which finds where the selection is, as long as
// the accessibility reader took over it, with the anchor made from it.
//   scripts/test-session build/default/bench/capture_bench
#include "capture/SelectionCapture.h"

#include "DesktopClients.h"
#include "CaptureRuns.h"
#include "LogCapture.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"
#include "platform/atspi/AtspiAccessibility.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;
using namespace std::chrono_literals;

namespace {

const QString kSentence = QStringLiteral("Hello brave new world");
const QString kWord = QStringLiteral("brave");
constexpr int kRepetitions = 30;
// About 200 KB of lines.
const QString kLargeDocument = QStringLiteral("Hello brave new world, once more.\n").repeated(6000);

struct Desktop {
    CapturePlatform platform = CapturePlatform::create(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    // Looks at the clients' elements in this process, as the reader does in its own.
    AtspiAccessibility inspector;
    AccessibilityReaderClient service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, *platform.keys,
                             *platform.windows, *platform.screens};
};
Desktop* desktop = nullptr;

// Between shortcuts the program's event loop runs, and with it the accessibility events.
void settle(WindowId window) {
    desktop->platform.windows->activate(window, 2000ms);
    eventually([] { return false; }, 50ms);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The longest time between two turns of the event loop while it runs: a timer due every millisecond
// that comes late by the time the loop was held up.
class EventLoopGap {
public:
    EventLoopGap() {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
        });
        m_sinceTick.start();
        m_tick.start(1);
    }
    ~EventLoopGap() { m_tick.stop(); }
    // In milliseconds, the time since the last turn included.
    double longest() const { return double(std::max(m_longest, m_sinceTick.elapsed())); }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// One capture and its anchor, as the program runs them, timed and with the event loop's longest gap.
std::optional<QString> timedCapture(benchmark::State& state, SelectionCapture& capture,
                                    const AccessibilityReaderProcess* reader = nullptr) {
    EventLoopGap gap;
    const auto start = std::chrono::steady_clock::now();
    const auto text = captureNow(capture, QStringLiteral("grammar"));
    // Nothing captured opens no panel, and asks for no anchor.
    if (text) {
        const auto anchorStart = std::chrono::steady_clock::now();
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        benchmark::DoNotOptimize(anchor);
        if (reader)
            state.counters["anchor_ms"] =
                1000 * seconds(reader->lastAnswerTook().value_or(std::chrono::steady_clock::duration{}) +
                               (std::chrono::steady_clock::now() - anchorStart));
    }
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
    state.counters["event_loop_gap_ms"] = gap.longest();
    return text;
}

void measure(benchmark::State& state, std::optional<WindowId> window, SelectionCapture& capture,
             const std::optional<QString>& expected = kWord) {
    if (!window) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (auto _ : state) {
        settle(*window);
        const auto text =
            timedCapture(state, capture, &capture == &desktop->capture ? desktop->platform.accessibility.get() : nullptr);
        if (text != expected) {
            state.SkipWithError("the capture did not bring the selected text");
            return;
        }
    }
}

std::optional<WindowId> textWindow(TextWindowClient::Toolkit toolkit) {
    static std::unique_ptr<TextWindowClient> clients[2];
    auto& client = clients[toolkit == TextWindowClient::Toolkit::Qt ? 0 : 1];
    if (!client) {
        client = TextWindowClient::start(toolkit, kSentence);
        if (!client->waitReady() || client->request(QStringLiteral("select 6 11")) != QStringLiteral("ok"))
            return std::nullopt;
    }
    return WindowId{client->windowId()};
}

std::optional<WindowId> qtApplicationWindow(QtApplicationClient::Application application) {
    static std::unique_ptr<QtApplicationClient> clients[2];
    static std::optional<WindowId> windows[2];
    const int index = application == QtApplicationClient::Application::FeatherPad ? 0 : 1;
    auto& client = clients[index];
    if (!client) {
        client = QtApplicationClient::start(application, kSentence);
        if (!client->waitReady(*desktop->platform.windows, desktop->inspector) ||
            !client->selectOnFirstLine(6, 11))
            return std::nullopt;
        windows[index] = desktop->platform.windows->activeWindow();
        eventually([&] {
            const auto element = desktop->inspector.focusedElement(client->processId());
            return element && element->selectedText() == kWord;
        });
    }
    return windows[index];
}

// Our Qt window without accessibility: the word comes through the copy.
std::optional<WindowId> copiedWindow() {
    static std::unique_ptr<TextWindowClient> client;
    if (!client) {
        client = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, false);
        if (!client->waitReady() || client->request(QStringLiteral("select 6 11")) != QStringLiteral("ok"))
            return std::nullopt;
    }
    return WindowId{client->windowId()};
}

// The large document, all of it selected; without accessibility it comes through the copy.
std::optional<WindowId> largeTextView(bool accessible = true) {
    static std::unique_ptr<TextWindowClient> clients[2];
    auto& client = clients[accessible ? 0 : 1];
    if (!client) {
        client = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QString(), accessible,
                                         {QStringLiteral("--multiline")});
        QString encoded = kLargeDocument;
        encoded.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        if (!client->waitReady() || client->request(QStringLiteral("set ") + encoded) != QStringLiteral("ok") ||
            client->request(QStringLiteral("select 0 %1").arg(kLargeDocument.size())) != QStringLiteral("ok"))
            return std::nullopt;
    }
    return WindowId{client->windowId()};
}

std::optional<WindowId> largeEditorWindow() {
    static std::unique_ptr<QtApplicationClient> client;
    static std::optional<WindowId> window;
    if (!client) {
        client = QtApplicationClient::startFeatherPad({kLargeDocument.chopped(1)});
        if (!client->waitReady(*desktop->platform.windows, desktop->inspector) ||
            !typeKeys({QStringLiteral("ctrl+a")}))
            return std::nullopt;
        window = desktop->platform.windows->activeWindow();
        eventually([&] {
            const auto element = desktop->inspector.focusedElement(client->processId());
            return element && element->selectedText() == kLargeDocument;
        });
    }
    return window;
}

std::optional<WindowId> largeChromiumWindow() {
    static std::unique_ptr<ChromiumClient> client;
    if (!client) {
        client = ChromiumClient::start(kLargeDocument, true);
        if (!client->waitReady(*desktop->platform.windows) || !typeKeys({QStringLiteral("ctrl+a")}))
            return std::nullopt;
        eventually([&] {
            const auto element = desktop->inspector.focusedElement(client->processId());
            return element && element->selectedText() == kLargeDocument;
        });
    }
    return WindowId{client->windowId()};
}

std::optional<WindowId> editorWindow() { return qtApplicationWindow(QtApplicationClient::Application::FeatherPad); }

std::optional<WindowId> xtermWindow() {
    static std::unique_ptr<XtermClient> xterm;
    if (!xterm) {
        xterm = XtermClient::start(kSentence);
        if (!xterm->waitReady(*desktop->platform.windows) || !xterm->doubleClickColumn(8))
            return std::nullopt;
    }
    return WindowId{xterm->windowId()};
}

// xterm under a class of its own, known as a terminal by its process only.
std::optional<WindowId> ownClassXtermWindow() {
    static std::unique_ptr<XtermClient> xterm;
    if (!xterm) {
        xterm = XtermClient::start(kSentence, Terminal::xtermOwnClass);
        if (!xterm->waitReady(*desktop->platform.windows) || !xterm->doubleClickColumn(8))
            return std::nullopt;
    }
    return WindowId{xterm->windowId()};
}

// Nothing selected, nor ever was: the copy brings nothing.
std::optional<WindowId> unselectedCopiedWindow() {
    static std::unique_ptr<TextWindowClient> client;
    if (!client) {
        client = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, false);
        if (!client->waitReady())
            return std::nullopt;
    }
    return WindowId{client->windowId()};
}

std::optional<WindowId> unselectedXtermWindow() {
    static std::unique_ptr<XtermClient> xterm;
    if (!xterm) {
        xterm = XtermClient::start(kSentence);
        if (!xterm->waitReady(*desktop->platform.windows))
            return std::nullopt;
    }
    return WindowId{xterm->windowId()};
}

std::optional<WindowId> unselectedLxterminalWindow() {
    static std::unique_ptr<LxterminalClient> terminal;
    if (!terminal) {
        terminal = LxterminalClient::start(kSentence);
        if (!terminal->waitReady(*desktop->platform.windows))
            return std::nullopt;
    }
    return terminal->window();
}

// The user's clipboard belongs to another application, which answers as asked (ClipboardOwner.cpp):
// the capture keeps what it holds across its copy, here of our Qt window without accessibility. The
// owner takes the clipboard again before each capture, started again when it has died.
void copyWithClipboardOwner(benchmark::State& state, const QStringList& options) {
    const auto window = copiedWindow();
    if (!window) {
        state.SkipWithError("the client did not start");
        return;
    }
    std::unique_ptr<TextWindowClient> owner;
    for (auto _ : state) {
        if (!owner || owner->request(QStringLiteral("own")) != QStringLiteral("ok")) {
            owner = TextWindowClient::startProgram(QStringLiteral(VONTEL_TEST_CLIPBOARD_OWNER), options);
            if (!owner->waitReady()) {
                state.SkipWithError("the clipboard owner did not start");
                return;
            }
        }
        settle(*window);
        if (timedCapture(state, desktop->capture) != kWord) {
            state.SkipWithError("the capture did not bring the selected word");
            return;
        }
    }
}

const QStringList kEarlierClipboard{"--text", "earlier text", "--html", "<b>earlier</b> text"};

void BM_CaptureCopyOverAClipboardOwnerThatNeverAnswers(benchmark::State& state) {
    copyWithClipboardOwner(state, kEarlierClipboard + QStringList{"--misbehave", "stall"});
}

void BM_CaptureCopyOverAClipboardOwnerThatDrips(benchmark::State& state) {
    copyWithClipboardOwner(state, kEarlierClipboard + QStringList{"--misbehave", "drip", "--in", "UTF8_STRING"});
}

void BM_CaptureCopyOverAClipboardOwnerThatSendsPiecesForEver(benchmark::State& state) {
    copyWithClipboardOwner(state,
                           kEarlierClipboard + QStringList{"--misbehave", "incr-forever", "--in", "UTF8_STRING"});
}

void BM_CaptureCopyOverAClipboardOwnerThatDiesMidway(benchmark::State& state) {
    copyWithClipboardOwner(state, kEarlierClipboard + QStringList{"--misbehave", "die", "--in", "UTF8_STRING"});
}

// 200 KB of text and as much HTML, handed over at once.
void BM_CaptureCopyOverA200KBRichClipboard(benchmark::State& state) {
    copyWithClipboardOwner(state, {"--text", "Hello brave new world, once more.\n", "--html",
                                   "<p>Hello <b>brave</b> new world.</p>", "--repeat", "6000"});
}

// An application that never takes the primary selection and takes the clipboard 600 ms after the copy
// key, as remote desktops, virtual machines and Wine do: captured, after its copy.
void BM_CaptureLateCopyOfAnApplicationWithoutThePrimarySelection(benchmark::State& state) {
    static std::unique_ptr<TextWindowClient> viewer;
    if (!viewer) {
        viewer = TextWindowClient::startProgram(QStringLiteral(VONTEL_TEST_CLIPBOARD_OWNER),
                                                {"--window", "--copy-after", "600", "--text", "brave"});
        if (!viewer->waitReady()) {
            state.SkipWithError("the client did not start");
            return;
        }
    }
    measure(state, WindowId{viewer->windowId()}, desktop->capture);
}

// Selected, then cleared: the application keeps owning its old selection (Qt, VTE and Chromium do).
void clearedSelection(benchmark::State& state, std::optional<WindowId> window) {
    if (window && !desktop->platform.primarySelection->isOwnedBy(*window)) {
        state.SkipWithError("the application does not keep its cleared selection");
        return;
    }
    // A selection made within this time of the shortcut may not show through accessibility yet, and
    // gets the whole copy wait: the rows measure one made before.
    eventually([] { return false; }, SelectionCapture::kSelectionShowsWithin);
    measure(state, window, desktop->capture, std::nullopt);
}

std::optional<WindowId> clearedFeatherPadWindow() {
    static std::unique_ptr<QtApplicationClient> client;
    static std::optional<WindowId> window;
    if (!client) {
        client = QtApplicationClient::start(QtApplicationClient::Application::FeatherPad, kSentence);
        if (!client->waitReady(*desktop->platform.windows, desktop->inspector) ||
            !client->selectOnFirstLine(6, 11) || !typeKeys({QStringLiteral("Right")}))
            return std::nullopt;
        window = desktop->platform.windows->activeWindow();
        eventually([&] {
            const auto element = desktop->inspector.focusedElement(client->processId());
            return element && !element->selectedText();
        });
    }
    return window;
}

std::optional<WindowId> clearedChromiumWindow() {
    static std::unique_ptr<ChromiumClient> client;
    if (!client) {
        client = ChromiumClient::start(kSentence, true);
        if (!client->waitReady(*desktop->platform.windows) || !client->selectOnFirstLine(6, 11) ||
            !eventually([&] { return primaryTextOf(*desktop->platform.primarySelection, WindowId{client->windowId()}) == kWord; }) ||
            !typeKeys({QStringLiteral("Right")}))
            return std::nullopt;
        eventually([] { return false; }, 500ms);
    }
    return WindowId{client->windowId()};
}

// LXTerminal with a row of its text selected by a drag, and that selection's text; cleared by a click
// below it when asked.
struct SelectedTerminal {
    std::optional<WindowId> window;
    std::optional<QString> text;
};
SelectedTerminal lxterminalWithASelection(bool cleared) {
    static std::unique_ptr<LxterminalClient> terminals[2];
    static SelectedTerminal selected[2];
    auto& terminal = terminals[cleared ? 1 : 0];
    auto& selection = selected[cleared ? 1 : 0];
    if (!terminal) {
        terminal = LxterminalClient::start(kSentence);
        if (!terminal->waitReady(*desktop->platform.windows) || !terminal->window())
            return {};
        const WindowId window = *terminal->window();
        selection.text = terminal->selectARow(*desktop->platform.windows, [window] {
            return primaryTextOf(*desktop->platform.primarySelection, window);
        });
        selection.window = window;
        if (cleared && !terminal->clickBelowTheText(*desktop->platform.windows))
            return {};
        eventually([] { return false; }, 300ms);
    }
    return selection;
}

void BM_CaptureLxterminal(benchmark::State& state) {
    const SelectedTerminal terminal = lxterminalWithASelection(false);
    if (!terminal.text) {
        state.SkipWithError("nothing could be selected in the terminal");
        return;
    }
    measure(state, terminal.window, desktop->capture, terminal.text);
}

void BM_NothingSelectedLxterminalAfterASelection(benchmark::State& state) {
    clearedSelection(state, lxterminalWithASelection(true).window);
}

void BM_NothingSelectedFeatherPadAfterASelection(benchmark::State& state) {
    clearedSelection(state, clearedFeatherPadWindow());
}

void BM_NothingSelectedChromiumAfterASelection(benchmark::State& state) {
    clearedSelection(state, clearedChromiumWindow());
}

void BM_NothingSelectedQt6WindowCopy(benchmark::State& state) {
    measure(state, unselectedCopiedWindow(), desktop->capture, std::nullopt);
}

void BM_NothingSelectedXterm(benchmark::State& state) {
    measure(state, unselectedXtermWindow(), desktop->capture, std::nullopt);
}

void BM_NothingSelectedLxterminal(benchmark::State& state) {
    measure(state, unselectedLxterminalWindow(), desktop->capture, std::nullopt);
}

// The focus's read of the GTK window asked while the main thread is busy for 200 ms and turns no event
// loop: the time until the accessibility reader has sent the answer.
void BM_ReadWhileTheMainThreadIsBusy(benchmark::State& state) {
    const auto window = textWindow(TextWindowClient::Toolkit::Gtk);
    if (!window) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (auto _ : state) {
        settle(*window);
        QObject context;
        bool ready = false;
        desktop->service.beginCapture();
        desktop->service.read(AccessibilityReaderClient::Reading::focus, &context, [&ready] { ready = true; });
        std::this_thread::sleep_for(200ms);
        eventually([&] { return ready; });
        const auto took = desktop->platform.accessibility->lastAnswerTook();
        if (!ready || desktop->service.getSelectedText() != kWord || !took) {
            state.SkipWithError("the read did not bring the selected text");
            return;
        }
        desktop->service.endCapture();
        state.SetIterationTime(seconds(*took));
    }
}

void BM_CaptureGtkWindow(benchmark::State& state) {
    measure(state, textWindow(TextWindowClient::Toolkit::Gtk), desktop->capture);
}

void BM_CaptureQt6Window(benchmark::State& state) {
    measure(state, textWindow(TextWindowClient::Toolkit::Qt), desktop->capture);
}

void BM_CaptureFeatherPadQt5(benchmark::State& state) { measure(state, editorWindow(), desktop->capture); }

void BM_CaptureDesignerQt6(benchmark::State& state) {
    measure(state, qtApplicationWindow(QtApplicationClient::Application::Designer), desktop->capture);
}

// The same editor as the first capture after the program started sees it: no focus event yet, so the
// focused element is searched for.
void BM_CaptureFeatherPadQt5WithoutFocusEvents(benchmark::State& state) {
    const auto window = editorWindow();
    if (!window) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (auto _ : state) {
        settle(*window);
        AtspiAccessibility fresh;
        AccessibilityReaderClient service(fresh, *desktop->platform.windows, *desktop->platform.screens);
        SelectionCapture capture(service, *desktop->platform.clipboard, *desktop->platform.primarySelection,
                                 *desktop->platform.keys, *desktop->platform.windows, *desktop->platform.screens);
        const auto text = timedCapture(state, capture);
        if (text != kWord) {
            state.SkipWithError("the capture did not bring the selected word");
            return;
        }
    }
}

void BM_CaptureXterm(benchmark::State& state) { measure(state, xtermWindow(), desktop->capture); }

// The first capture after the program started, with an accessibility connection of its own.
void BM_CaptureXtermCold(benchmark::State& state) {
    const auto window = xtermWindow();
    if (!window) {
        state.SkipWithError("the client did not start");
        return;
    }
    for (auto _ : state) {
        settle(*window);
        AtspiAccessibility fresh;
        AccessibilityReaderClient service(fresh, *desktop->platform.windows, *desktop->platform.screens);
        SelectionCapture capture(service, *desktop->platform.clipboard, *desktop->platform.primarySelection,
                                 *desktop->platform.keys, *desktop->platform.windows, *desktop->platform.screens);
        if (timedCapture(state, capture) != kWord) {
            state.SkipWithError("the capture did not bring the selected word");
            return;
        }
    }
}

void BM_CaptureXtermWithItsOwnClass(benchmark::State& state) {
    measure(state, ownClassXtermWindow(), desktop->capture);
}

void BM_CaptureGtkTextView200KB(benchmark::State& state) {
    measure(state, largeTextView(), desktop->capture, kLargeDocument);
}

void BM_CaptureQt6WindowCopy(benchmark::State& state) { measure(state, copiedWindow(), desktop->capture); }

void BM_CaptureGtkTextView200KBCopy(benchmark::State& state) {
    measure(state, largeTextView(false), desktop->capture, kLargeDocument);
}

void BM_CaptureFeatherPadQt5200KB(benchmark::State& state) {
    measure(state, largeEditorWindow(), desktop->capture, kLargeDocument);
}

void BM_CaptureChromium200KB(benchmark::State& state) {
    measure(state, largeChromiumWindow(), desktop->capture, kLargeDocument);
}

void configure(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
    b->ComputeStatistics("max", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    });
}

BENCHMARK(BM_ReadWhileTheMainThreadIsBusy)->Apply(configure);
BENCHMARK(BM_CaptureGtkWindow)->Apply(configure);
BENCHMARK(BM_CaptureQt6Window)->Apply(configure);
BENCHMARK(BM_CaptureFeatherPadQt5)->Apply(configure);
BENCHMARK(BM_CaptureDesignerQt6)->Apply(configure);
BENCHMARK(BM_CaptureFeatherPadQt5WithoutFocusEvents)->Apply(configure);
BENCHMARK(BM_CaptureXterm)->Apply(configure);
BENCHMARK(BM_CaptureXtermCold)->Apply(configure);
BENCHMARK(BM_CaptureXtermWithItsOwnClass)->Apply(configure);
BENCHMARK(BM_CaptureQt6WindowCopy)->Apply(configure);
BENCHMARK(BM_CaptureGtkTextView200KB)->Apply(configure);
BENCHMARK(BM_CaptureGtkTextView200KBCopy)->Apply(configure);
BENCHMARK(BM_CaptureFeatherPadQt5200KB)->Apply(configure);
BENCHMARK(BM_CaptureChromium200KB)->Apply(configure);
BENCHMARK(BM_NothingSelectedQt6WindowCopy)->Apply(configure);
BENCHMARK(BM_NothingSelectedXterm)->Apply(configure);
BENCHMARK(BM_NothingSelectedLxterminal)->Apply(configure);
BENCHMARK(BM_CaptureLxterminal)->Apply(configure);
BENCHMARK(BM_NothingSelectedFeatherPadAfterASelection)->Apply(configure);
BENCHMARK(BM_NothingSelectedLxterminalAfterASelection)->Apply(configure);
BENCHMARK(BM_NothingSelectedChromiumAfterASelection)->Apply(configure);
BENCHMARK(BM_CaptureCopyOverAClipboardOwnerThatNeverAnswers)->Apply(configure);
BENCHMARK(BM_CaptureCopyOverAClipboardOwnerThatDrips)->Apply(configure);
BENCHMARK(BM_CaptureCopyOverAClipboardOwnerThatSendsPiecesForEver)->Apply(configure);
BENCHMARK(BM_CaptureCopyOverAClipboardOwnerThatDiesMidway)->Apply(configure);
BENCHMARK(BM_CaptureCopyOverA200KBRichClipboard)->Apply(configure);
BENCHMARK(BM_CaptureLateCopyOfAnApplicationWithoutThePrimarySelection)->Apply(configure);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "capture_bench: needs an X display; run it through scripts/test-session\n");
        return 1;
    }
    Desktop real;
    desktop = &real;
    // The clients read the switch when they start.
    if (!switchAccessibilityOn(real.service)) {
        std::fprintf(stderr, "capture_bench: no accessibility bus; run it through scripts/test-session\n");
        return 1;
    }
    LogCapture quiet; // the captures' log lines stay out of the user's log
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

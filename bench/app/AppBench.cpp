// The whole program's own figures, measured from outside the built binary on the test session's
// display (run it under scripts/test-session):
//   StartToReady          process start until the launch is done (status menu and shortcuts in place)
//   ShortcutToPanel/...   key release of a shortcut until the panel's window is created on the X server
//                         and until the window manager has mapped it, over 50 presses
//   FirstPress/settled    the same for the first selection-shortcut press of a run, pressed once the
//                         started program has gone idle, with its resident memory (all, anonymous,
//                         proportional; alone and with its accessibility reader) just before, over 8 runs
//   FirstPress/at_ready   that press as soon as the launch is done, while what starts after it runs
//   Memory                resident memory idle after start, and after a 16 KB streamed answer
//                         (with its anonymous, file-backed and shared-memory parts), both also as
//                         the proportional share (PSS), and both with the accessibility reader's
//                         (the program's child process) added
//   StreamedSnapshot      main-thread processor time per streamed snapshot of that answer, the
//                         first after launch and a later one in the same process
//   StreamedPieceAt16To256k  main-thread processor time per piece of a 16, a 64 and a 256 KB answer,
//                         streamed one after the other in one process, over the whole answer and
//                         over its last quarter
//   MemoryOncePanelCloses resident memory idle, after a 16 KB answer, and after a hostile 64 KB
//                         answer followed by a small one, each once the panel has closed and its
//                         memory has gone back
//   AfterPanelClose/...   right after a panel closes, after a 16 KB and after a hostile 64 KB
//                         answer: main-thread processor time per snapshot of the next answer, and
//                         the selection shortcut's panel
//   FirstCodeBlockColouredAfterClose/...  selection shortcut until the answer's first code block
//                         shows coloured, half a second and two seconds after the last panel closed
//   ThreeAllocatingThreads  nanoseconds per allocation and free of three threads allocating as the
//                         streaming, main and accessibility threads do, in this process, on the
//                         program's allocator and on glibc's with its default arenas
// --program=PATH runs another build of the program (the one before a change) under the same figures.
#include "DesktopClients.h"
#include "HostileMarkdown.h"
#include "LoopbackHttpServer.h"
#include "PacedChatStream.h"
#include "TextWindowClient.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"

#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "providers/APIKeyStore.h"
#include "app/startup/AppStartup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vontel::test::LoopbackHttpServer;
using vontel::test::RecordedRequest;
using vontel::test::ScriptedResponse;
using vontel::test::TextWindowClient;
using vontel::test::VontelProcess;

constexpr int kPresses = 50;
constexpr xcb_keysym_t kKeyT = 't';
constexpr xcb_keysym_t kKey2 = '2';
constexpr xcb_keysym_t kEscape = 0xff1b;
const QString kSelection = QStringLiteral("The quick brown fox jumps over the lazy dog.");
// The program measured: this build's unless --program names another.
QString program = QStringLiteral(VONTEL_EXECUTABLE);

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

// One resident-memory figure of a process in MiB: VmRSS (all of it), RssAnon (its own), RssFile
// (pages of mapped files: fonts, libraries, and the script engine's heap, which lives in a memory
// file) or RssShmem (shared with the X server).
double residentMiB(qint64 pid, const QByteArray& field = "VmRSS") {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// The process's proportional share of the pages it maps (PSS), in MiB: pages it shares with other
// processes, such as those of the system's libraries and fonts, count in part.
double proportionalMiB(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// The processes the program has started (its accessibility reader).
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
        }
    }
    return children;
}

// A figure of the program and the processes it has started, added up.
template <typename Figure>
double withChildren(qint64 pid, Figure figure) {
    double total = figure(pid);
    for (const qint64 child : childrenOf(pid))
        total += figure(child);
    return total;
}
double residentWithReaderMiB(qint64 pid) { return withChildren(pid, [](qint64 p) { return residentMiB(p); }); }
double proportionalWithReaderMiB(qint64 pid) { return withChildren(pid, proportionalMiB); }

// Processor time (user + system) of a process's main thread, in milliseconds.
double mainThreadCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Waits until the main thread has not run for a while: the program has finished its work.
void waitUntilIdle(qint64 pid) {
    double last = mainThreadCpuMs(pid);
    int quiet = 0;
    while (quiet < 5) {
        vontel::test::eventually([] { return false; }, 100ms);
        const double now = mainThreadCpuMs(pid);
        quiet = now - last < 1.0 ? quiet + 1 : 0;
        last = now;
    }
}

// Waits until a closed panel's memory has gone back: the allocator gives back the pages that have
// stayed unused for about a second, so until the program's resident memory holds still after the
// longest that takes. (Earlier builds gave it back 1.25 s after a close: --program measures them
// alike.)
void waitUntilGivenBack(qint64 pid) {
    waitUntilIdle(pid);
    vontel::test::eventually([] { return false; }, 2500ms);
    double last = residentMiB(pid, "RssAnon");
    for (int quiet = 0, checks = 0; quiet < 3 && checks < 50; ++checks) {
        vontel::test::eventually([] { return false; }, 100ms);
        const double now = residentMiB(pid, "RssAnon");
        quiet = std::abs(now - last) < 0.05 ? quiet + 1 : 0;
        last = now;
    }
}

// Everything one measurement needs: a home with a custom provider at the loopback server, its key
// in the session's keyring.
struct Setup {
    QTemporaryDir home;
    LoopbackHttpServer server;

    Setup() {
        QSettings settings(QDir(home.path()).filePath(QStringLiteral(".config/Vontel/Vontel.conf")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("llm_provider_kind"), QStringLiteral("custom"));
        settings.setValue(QStringLiteral("custom_base_url"), server.baseUrl().toString() + QStringLiteral("/v1"));
        settings.setValue(QStringLiteral("custom_model"), QStringLiteral("bench-model"));
        settings.sync();
        vontel::providers::APIKeyStore::shared().saveAPIKey(QStringLiteral("sk-bench-0123456789"),
                                                            vontel::providers::LLMProviderKind::custom);
        // An instant provider: a short answer at once.
        server.setHandler([](const RecordedRequest&) {
            return vontel::test::pacedChatStream({QStringLiteral("Le renard.")}, 0ms);
        });
    }
};

void StartToReady(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        // The last run's log says its launch is done until the new run empties it.
        QFile::remove(QDir(setup.home.path()).filePath(QStringLiteral(".vontel.log")));
        VontelProcess vontel(setup.home.path(), program);
        QElapsedTimer timer;
        timer.start();
        vontel.start();
        // The log is written by the program as soon as the launch is done; poll it tightly.
        while (!vontel.logLines().contains(QLatin1String(vontel::AppStartup::kReadyLine)) && timer.elapsed() < 20000)
            QThread::usleep(500);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        vontel.stop();
    }
}
BENCHMARK(StartToReady)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Watches the root window for newly mapped top-level windows.
class MapWatcher {
public:
    MapWatcher() {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }
    // Milliseconds from `since` to the first window created on the X server and to the next map of
    // a top-level window (after the window manager has framed it); negative after the limit.
    struct Times {
        double created = -1;
        double mapped = -1;
        xcb_window_t window = 0;
    };
    Times waitForMap(const QElapsedTimer& since, std::chrono::milliseconds limit) {
        Times times;
        while (since.elapsed() < limit.count()) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7f;
                const xcb_window_t window =
                    type == XCB_MAP_NOTIFY ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                free(event);
                const double now = double(since.nsecsElapsed()) / 1e6;
                if (type == XCB_CREATE_NOTIFY && times.created < 0)
                    times.created = now;
                if (type == XCB_MAP_NOTIFY) {
                    times.mapped = now;
                    times.window = window;
                    return times;
                }
            }
            QThread::usleep(200);
        }
        return times;
    }

    // The pixels of a window, as the screen shows it, in a strong colour (channels far apart):
    // highlighted code draws its keywords, strings and numbers in the theme's colours, plain text
    // and the panel around it in greys. -1 when the window cannot be read.
    int colouredPixels(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        int count = -1;
        if (geometry != nullptr && origin != nullptr) {
            const int x = std::max(0, int(origin->dst_x));
            const int y = std::max(0, int(origin->dst_y));
            const int width = std::min(int(geometry->width), int(screen->width_in_pixels) - x);
            const int height = std::min(int(geometry->height), int(screen->height_in_pixels) - y);
            xcb_get_image_reply_t* image = width <= 0 || height <= 0 ? nullptr
                : xcb_get_image_reply(m_connection,
                                      xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(x),
                                                    int16_t(y), uint16_t(width), uint16_t(height), ~0u),
                                      nullptr);
            if (image != nullptr) {
                const uint8_t* data = xcb_get_image_data(image);
                const int length = xcb_get_image_data_length(image);
                count = 0;
                for (int at = 0; at + 3 < length; at += 4) {
                    const auto [low, high] = std::minmax({data[at], data[at + 1], data[at + 2]});
                    if (high - low >= kStrongColour)
                        ++count;
                }
                free(image);
            }
        }
        free(geometry);
        free(origin);
        return count;
    }

private:
    static constexpr int kStrongColour = 64;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// Selects the text in the window and presses the selection's shortcut (Ctrl+Alt+T) or the one that
// opens the translation panel empty (Ctrl+2); times the panel's window from the key's release,
// which `released` starts at. The press waits until `notBefore` has run for `waitMs`, if given.
MapWatcher::Times pressShortcut(XTestKeyboard& keyboard, MapWatcher& watcher, TextWindowClient& window,
                                bool withSelection, QElapsedTimer* released = nullptr,
                                const QElapsedTimer* notBefore = nullptr, qint64 waitMs = 0) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window.windowId())});
    window.request(QStringLiteral("select 0 %1").arg(kSelection.size()));
    vontel::test::eventually([] { return false; }, 150ms);
    if (notBefore != nullptr && notBefore->elapsed() < waitMs)
        QThread::usleep(useconds_t(1000 * (waitMs - notBefore->elapsed())));
    watcher.drain();
    const xcb_keycode_t key = keyboard.keycode(withSelection ? kKeyT : kKey2);
    keyboard.press(keyboard.keycode(XTestKeyboard::kControlL));
    if (withSelection)
        keyboard.press(keyboard.keycode(XTestKeyboard::kAltL));
    keyboard.press(key);
    keyboard.release(key);
    // The handlers fire on the release of the shortcut's key: the clock starts there.
    QElapsedTimer timer;
    timer.start();
    if (released != nullptr)
        *released = timer;
    if (withSelection)
        keyboard.release(keyboard.keycode(XTestKeyboard::kAltL));
    keyboard.release(keyboard.keycode(XTestKeyboard::kControlL));
    return watcher.waitForMap(timer, 5s);
}

// The GTK window whose selection the shortcut takes; null, with the benchmark skipped, when it does
// not start.
std::unique_ptr<TextWindowClient> startSelectionWindow(benchmark::State& state) {
    std::unique_ptr<TextWindowClient> window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSelection);
    if (!window->waitReady()) {
        state.SkipWithError("the GTK window did not start");
        return nullptr;
    }
    return window;
}

void ShortcutToPanel(benchmark::State& state, bool withSelection) {
    Setup setup;
    XTestKeyboard keyboard;
    const std::unique_ptr<TextWindowClient> window = startSelectionWindow(state);
    if (!window)
        return;
    VontelProcess vontel(setup.home.path(), program);
    vontel.start();
    if (!vontel.waitReady()) {
        state.SkipWithError("the program did not start");
        return;
    }
    MapWatcher watcher;
    std::vector<double> latencies;
    std::vector<double> creations;
    for (auto _ : state) {
        const MapWatcher::Times times = pressShortcut(keyboard, watcher, *window, withSelection);
        if (times.mapped < 0) {
            state.SkipWithError("no panel appeared");
            return;
        }
        latencies.push_back(times.mapped);
        creations.push_back(times.created < 0 ? times.mapped : times.created);
        state.SetIterationTime(times.mapped / 1000.0);
        vontel::test::eventually([] { return false; }, 200ms);
        keyboard.tapKeysym({}, kEscape);
        vontel::test::eventually([] { return false; }, 150ms);
    }
    state.counters["mapped_p50_ms"] = percentile(latencies, 0.5);
    state.counters["mapped_p95_ms"] = percentile(latencies, 0.95);
    // The program's own part: its panel window exists on the X server.
    state.counters["created_p50_ms"] = percentile(creations, 0.5);
    state.counters["created_p95_ms"] = percentile(creations, 0.95);
}
BENCHMARK_CAPTURE(ShortcutToPanel, translate_selection, true)
    ->UseManualTime()->Iterations(kPresses)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShortcutToPanel, open_translation, false)
    ->UseManualTime()->Iterations(kPresses)->Unit(benchmark::kMillisecond);

// Starts the program and waits until it has gone idle; false, with the benchmark skipped, when it
// does not start.
bool startAndSettle(VontelProcess& vontel, benchmark::State& state) {
    vontel.start();
    if (!vontel.waitReady()) {
        state.SkipWithError("the program did not start");
        return false;
    }
    waitUntilIdle(vontel.processId());
    return true;
}

void FirstPress(benchmark::State& state, bool settled) {
    Setup setup;
    XTestKeyboard keyboard;
    const std::unique_ptr<TextWindowClient> window = startSelectionWindow(state);
    if (!window)
        return;
    MapWatcher watcher;
    std::vector<double> latencies;
    std::vector<double> idleMemory;
    std::vector<double> idleAnonymous;
    std::vector<double> idleProportional;
    std::vector<double> idleWithReader;
    std::vector<double> idleProportionalWithReader;
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        // A user presses the shortcut seconds after the login at the soonest; or, pressed at once, the
        // press meets what the launch left to do after it.
        if (settled) {
            if (!startAndSettle(vontel, state))
                return;
            idleMemory.push_back(residentMiB(vontel.processId()));
            idleAnonymous.push_back(residentMiB(vontel.processId(), "RssAnon"));
            idleProportional.push_back(proportionalMiB(vontel.processId()));
            idleWithReader.push_back(residentWithReaderMiB(vontel.processId()));
            idleProportionalWithReader.push_back(proportionalWithReaderMiB(vontel.processId()));
        } else {
            vontel.start();
            if (!vontel.waitReady()) {
                state.SkipWithError("the program did not start");
                return;
            }
        }
        const MapWatcher::Times times = pressShortcut(keyboard, watcher, *window, true);
        if (times.mapped < 0) {
            state.SkipWithError("no panel appeared");
            return;
        }
        latencies.push_back(times.mapped);
        state.SetIterationTime(times.mapped / 1000.0);
        vontel::test::eventually([] { return false; }, 200ms);
        vontel.stop();
    }
    state.counters["mapped_p50_ms"] = percentile(latencies, 0.5);
    state.counters["mapped_max_ms"] = percentile(latencies, 1.0);
    if (settled) {
        state.counters["idle_rss_max_MiB"] = percentile(idleMemory, 1.0);
        state.counters["idle_rss_anon_max_MiB"] = percentile(idleAnonymous, 1.0);
        state.counters["idle_pss_max_MiB"] = percentile(idleProportional, 1.0);
        state.counters["idle_rss_with_reader_max_MiB"] = percentile(idleWithReader, 1.0);
        state.counters["idle_pss_with_reader_max_MiB"] = percentile(idleProportionalWithReader, 1.0);
    }
}
BENCHMARK_CAPTURE(FirstPress, settled, true)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPress, at_ready, false)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

QStringList textPieces(const QString& answer, qsizetype pieceLength) {
    QStringList pieces;
    for (qsizetype at = 0; at < answer.size(); at += pieceLength)
        pieces.append(answer.mid(at, pieceLength));
    return pieces;
}

QStringList answerPieces(qsizetype pieceLength, const char* path = VONTEL_BENCH_ANSWER_16K, int copies = 1) {
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    const QString one = QString::fromUtf8(file.readAll());
    QString answer;
    for (int copy = 0; copy < copies; ++copy)
        answer += one + QStringLiteral("\n\n");
    return textPieces(copies == 1 ? one : answer, pieceLength);
}

// Main-thread processor time per snapshot of one streamed answer, from the clipboard shortcut
// until the program is idle again; negative, with the benchmark skipped, when no request came.
// `lastQuarterMs`, when given, receives the time per piece of the answer's last quarter alone,
// where a cost that grows with the answer shows most.
double streamedAnswerMs(VontelProcess& vontel, LoopbackHttpServer& server, qsizetype pieces,
                        benchmark::State& state, double* lastQuarterMs = nullptr) {
    const qsizetype requests = server.requests().size();
    const double before = mainThreadCpuMs(vontel.processId());
    XTestKeyboard keyboard;
    keyboard.tapKeysym({XTestKeyboard::kControlL}, '1');
    // The program asks this process for the clipboard's text, so its events must be served.
    if (!vontel::test::eventually([&] { return server.requests().size() > requests; }, 10s)) {
        state.SkipWithError("the program sent no translation request");
        return -1;
    }
    // The whole answer takes pieces × pause to arrive; then the program settles.
    const qsizetype lastQuarter = pieces / 4;
    vontel::test::eventually([] { return false; }, std::chrono::milliseconds(45 * (pieces - lastQuarter)));
    const double quarterStart = mainThreadCpuMs(vontel.processId());
    vontel::test::eventually([] { return false; }, std::chrono::milliseconds(45 * (lastQuarter + 2)));
    waitUntilIdle(vontel.processId());
    const double after = mainThreadCpuMs(vontel.processId());
    if (lastQuarterMs)
        *lastQuarterMs = (after - quarterStart) / double(std::max<qsizetype>(lastQuarter, 1));
    return (after - before) / double(pieces);
}

void MemoryAndStreaming(benchmark::State& state) {
    Setup setup;
    const QStringList pieces = answerPieces(128);
    // Each piece is a snapshot of its own: the pause is longer than the 33 ms push interval.
    setup.server.setHandler([&](const RecordedRequest&) { return vontel::test::pacedChatStream(pieces, 45ms, 1024); });
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        if (!startAndSettle(vontel, state))
            return;
        state.counters["idle_rss_MiB"] = residentMiB(vontel.processId());
        state.counters["idle_pss_MiB"] = proportionalMiB(vontel.processId());
        state.counters["idle_rss_with_reader_MiB"] = residentWithReaderMiB(vontel.processId());
        state.counters["idle_pss_with_reader_MiB"] = proportionalWithReaderMiB(vontel.processId());

        QGuiApplication::clipboard()->setText(QStringLiteral("Translate this long answer."));
        vontel::test::eventually([] { return false; }, 200ms);
        // The first answer after launch also pays for loading the fonts and opening the panel
        // once; a later one shows the cost of each streamed piece alone.
        const double first = streamedAnswerMs(vontel, setup.server, pieces.size(), state);
        if (first < 0)
            return;
        state.counters["answer_rss_MiB"] = residentMiB(vontel.processId());
        state.counters["answer_pss_MiB"] = proportionalMiB(vontel.processId());
        state.counters["answer_rss_with_reader_MiB"] = residentWithReaderMiB(vontel.processId());
        state.counters["answer_pss_with_reader_MiB"] = proportionalWithReaderMiB(vontel.processId());
        // The total's parts: what the program holds itself, its pages of mapped files, and the
        // memory it shares with the X server.
        state.counters["answer_rss_anon_MiB"] = residentMiB(vontel.processId(), "RssAnon");
        state.counters["answer_rss_file_MiB"] = residentMiB(vontel.processId(), "RssFile");
        state.counters["answer_rss_shmem_MiB"] = residentMiB(vontel.processId(), "RssShmem");
        XTestKeyboard().tapKeysym({}, kEscape);
        waitUntilIdle(vontel.processId());
        const double later = streamedAnswerMs(vontel, setup.server, pieces.size(), state);
        if (later < 0)
            return;
        state.counters["snapshots"] = double(pieces.size());
        state.counters["first_answer_main_thread_ms_per_snapshot"] = first;
        state.counters["main_thread_ms_per_snapshot"] = later;
        state.SetIterationTime(later * double(pieces.size()) / 1000.0);
        vontel.stop();
    }
}
BENCHMARK(MemoryAndStreaming)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same pieces of a 16, a 64 and a 256 KB answer (the 64 KB one four times), one after the
// other in one process: a piece must cost the main thread no more at 256 KB than at 16.
void StreamedPieceAt16To256k(benchmark::State& state) {
    Setup setup;
    QStringList pieces;
    setup.server.setHandler([&](const RecordedRequest&) { return vontel::test::pacedChatStream(pieces, 45ms, 1024); });
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        if (!startAndSettle(vontel, state))
            return;
        QGuiApplication::clipboard()->setText(QStringLiteral("Translate this long answer."));
        vontel::test::eventually([] { return false; }, 200ms);
        // The first answer also pays for loading the fonts and opening the panel.
        pieces = answerPieces(128);
        if (streamedAnswerMs(vontel, setup.server, pieces.size(), state) < 0)
            return;
        double total = 0;
        struct Answer {
            const char* name;
            const char* path;
            int copies;
        };
        for (const Answer& answer : {Answer{"16k", VONTEL_BENCH_ANSWER_16K, 1}, Answer{"64k", VONTEL_BENCH_ANSWER_64K, 1},
                                     Answer{"256k", VONTEL_BENCH_ANSWER_64K, 4}}) {
            XTestKeyboard().tapKeysym({}, kEscape);
            waitUntilIdle(vontel.processId());
            pieces = answerPieces(128, answer.path, answer.copies);
            double lastQuarter = 0;
            const double perPiece = streamedAnswerMs(vontel, setup.server, pieces.size(), state, &lastQuarter);
            if (perPiece < 0)
                return;
            state.counters[std::string("main_thread_ms_per_piece_") + answer.name] = perPiece;
            state.counters[std::string("main_thread_ms_per_piece_last_quarter_") + answer.name] = lastQuarter;
            total += perPiece * double(pieces.size());
        }
        state.SetIterationTime(total / 1000.0);
        vontel.stop();
    }
}
BENCHMARK(StreamedPieceAt16To256k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What stays resident once the panel has closed and its memory has gone back: idle, after a 16 KB
// answer, and after a hostile
// 64 KB answer (quotes and emphasis characters, the class whose trees take the most) followed by
// a 1 KB one, in one process; with the anonymous part of each. Medians of three processes.
void MemoryOncePanelCloses(benchmark::State& state) {
    Setup setup;
    QStringList pieces;
    setup.server.setHandler([&](const RecordedRequest&) { return vontel::test::pacedChatStream(pieces, 45ms, 1024); });
    const QStringList ordinary = answerPieces(128);
    const QStringList hostile = textPieces(vontel::testing::hostile::quotesAndEmphasis(64 * 1024).text, 128);
    const QStringList small = answerPieces(128, VONTEL_BENCH_ANSWER_1K);
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        if (!startAndSettle(vontel, state))
            return;
        const auto record = [&](const std::string& name) {
            figures[name + "_rss_MiB"].push_back(residentMiB(vontel.processId()));
            figures[name + "_rss_anon_MiB"].push_back(residentMiB(vontel.processId(), "RssAnon"));
        };
        record("idle");
        QGuiApplication::clipboard()->setText(QStringLiteral("Translate this long answer."));
        vontel::test::eventually([] { return false; }, 200ms);
        const auto answerAndClose = [&](const QStringList& answer) {
            pieces = answer;
            if (streamedAnswerMs(vontel, setup.server, pieces.size(), state) < 0)
                return false;
            XTestKeyboard().tapKeysym({}, kEscape);
            waitUntilGivenBack(vontel.processId());
            return true;
        };
        if (!answerAndClose(ordinary))
            return;
        record("after_16k");
        if (!answerAndClose(hostile) || !answerAndClose(small))
            return;
        record("after_hostile_64k_and_1k");
        vontel.stop();
    }
    for (auto& [name, values] : figures)
        state.counters[name] = percentile(values, 0.5);
}
BENCHMARK(MemoryOncePanelCloses)->Iterations(3)->Unit(benchmark::kMillisecond);

// Right after a panel closes, while what its answer held goes back to the system: the main
// thread's processor time per snapshot of the next answer (1 KB, from the clipboard shortcut) and
// the selection shortcut's panel, once after a 16 KB answer and once after a hostile 64 KB one
// (quotes and emphasis, the class whose trees take the most). After the hostile one they must be
// no slower. Medians of three processes.
void AfterPanelClose(benchmark::State& state, bool hostile) {
    Setup setup;
    XTestKeyboard keyboard;
    const std::unique_ptr<TextWindowClient> window = startSelectionWindow(state);
    if (!window)
        return;
    QStringList pieces;
    setup.server.setHandler([&](const RecordedRequest&) { return vontel::test::pacedChatStream(pieces, 45ms, 1024); });
    const QStringList before = hostile ? textPieces(vontel::testing::hostile::quotesAndEmphasis(64 * 1024).text, 128)
                                       : answerPieces(128);
    const QStringList small = answerPieces(128, VONTEL_BENCH_ANSWER_1K);
    MapWatcher watcher;
    std::vector<double> snapshots;
    std::vector<double> shortcuts;
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        if (!startAndSettle(vontel, state))
            return;
        QGuiApplication::clipboard()->setText(QStringLiteral("Translate this long answer."));
        vontel::test::eventually([] { return false; }, 200ms);
        const auto answerThenClose = [&](const QStringList& answer) {
            pieces = answer;
            if (streamedAnswerMs(vontel, setup.server, pieces.size(), state) < 0)
                return false;
            keyboard.tapKeysym({}, kEscape);
            return true;
        };
        // The next answer starts as soon as the panel has gone: no waiting for the program to idle.
        if (!answerThenClose(before))
            return;
        pieces = small;
        const double snapshot = streamedAnswerMs(vontel, setup.server, pieces.size(), state);
        if (snapshot < 0)
            return;
        snapshots.push_back(snapshot);
        if (!answerThenClose(before))
            return;
        const MapWatcher::Times times = pressShortcut(keyboard, watcher, *window, true);
        if (times.mapped < 0) {
            state.SkipWithError("no panel appeared");
            return;
        }
        shortcuts.push_back(times.mapped);
        state.SetIterationTime(times.mapped / 1000.0);
        vontel::test::eventually([] { return false; }, 200ms);
        vontel.stop();
    }
    state.counters["next_answer_main_thread_ms_per_snapshot"] = percentile(snapshots, 0.5);
    state.counters["shortcut_mapped_ms"] = percentile(shortcuts, 0.5);
}
BENCHMARK_CAPTURE(AfterPanelClose, after_16k, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AfterPanelClose, after_hostile_64k, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The first code block of an answer coloured: from the selection shortcut's release until the
// panel shows the block's code in the highlighter's colours, for a panel opened half a second
// after the last one closed and one opened two seconds after (the program has had a while
// without a panel). The second must come no later than the first. The median (and the latest) of
// four panels in each of three processes, with the wait from the close to the shortcut as it was.
constexpr int kPanelsAfterClose = 4;
// The panel's own strongly coloured pixels (its buttons, its labels) are all drawn by this long
// after its window is mapped.
constexpr double kPanelDrawnMs = 100;
// The code's colours add at least this many.
constexpr int kColouredAtLeast = 1000;

// An answer that opens with a block of dense code, much of which the highlighter colours: the
// panel shows its first lines.
QStringList answerWithCode() {
    static const char* const code = R"py(from os import path, environ as env, getcwd as cwd
import sys, json, re, math, time, random, string
def pick(a, b="first", c='second', d=None): return [a if b else c for _ in range(9) if d is None]
class Store(dict): pass; def get(self, k, d="none"): return self[k] if k in self else d
for i in range(10): yield "even" if i % 2 == 0 else 'odd' if i % 3 else "third" and not None
while True: break; continue; raise ValueError("never") from None; assert False, "no"
try: import json as j; except ImportError as e: raise; finally: del e; global g; nonlocal h
with open("a.txt", "r") as f, open('b.txt', 'w') as g: lambda x: x is not None or x in "abc"
)py";
    return textPieces(QStringLiteral("```python\n") + QString::fromUtf8(code) + QStringLiteral("```\n"), 128);
}

// Milliseconds from `released` until the panel's window shows its code coloured (half the
// strongly coloured pixels the code adds to the panel are there: its colours fade in); negative
// when it does not within the bound.
double untilColoured(MapWatcher& watcher, const MapWatcher::Times& panel, const QElapsedTimer& released) {
    std::vector<std::pair<double, int>> samples;
    constexpr qint64 kBoundMs = 6000;
    while (released.elapsed() < kBoundMs) {
        samples.emplace_back(double(released.nsecsElapsed()) / 1e6, watcher.colouredPixels(panel.window));
        QThread::usleep(5000);
    }
    int drawn = std::numeric_limits<int>::max();
    int most = 0;
    for (const auto& [at, count] : samples) {
        if (at >= panel.mapped + kPanelDrawnMs)
            drawn = std::min(drawn, count);
        most = std::max(most, count);
    }
    if (most - drawn < kColouredAtLeast)
        return -1;
    for (const auto& [at, count] : samples) {
        if (at >= panel.mapped + kPanelDrawnMs && count >= (drawn + most) / 2)
            return at;
    }
    return -1;
}

void FirstCodeBlockColouredAfterClose(benchmark::State& state) {
    const qint64 waitMs = state.range(0);
    Setup setup;
    XTestKeyboard keyboard;
    const std::unique_ptr<TextWindowClient> window = startSelectionWindow(state);
    if (!window)
        return;
    const QStringList pieces = answerWithCode();
    setup.server.setHandler([&](const RecordedRequest&) { return vontel::test::pacedChatStream(pieces, 0ms, 1024); });
    MapWatcher watcher;
    std::vector<double> coloured;
    std::vector<double> waited;
    for (auto _ : state) {
        VontelProcess vontel(setup.home.path(), program);
        if (!startAndSettle(vontel, state))
            return;
        // The first panel of a process also loads fonts and builds the views once.
        QElapsedTimer closed;
        for (int panel = 0; panel <= kPanelsAfterClose; ++panel) {
            QElapsedTimer released;
            const MapWatcher::Times times =
                pressShortcut(keyboard, watcher, *window, true, &released, panel == 0 ? nullptr : &closed, waitMs);
            if (panel > 0)
                waited.push_back(double(closed.elapsed()) - double(released.elapsed()));
            if (times.mapped < 0) {
                state.SkipWithError("no panel appeared");
                return;
            }
            const double ms = untilColoured(watcher, times, released);
            if (ms < 0) {
                state.SkipWithError("the code block was never coloured");
                return;
            }
            if (panel > 0)
                coloured.push_back(ms);
            keyboard.tapKeysym({}, kEscape);
            closed.start();
        }
        vontel.stop();
    }
    state.counters["coloured_ms"] = percentile(coloured, 0.5);
    state.counters["coloured_max_ms"] = percentile(coloured, 1.0);
    state.counters["after_close_ms"] = percentile(waited, 0.5);
    state.SetIterationTime(percentile(coloured, 0.5) / 1000.0);
}
BENCHMARK(FirstCodeBlockColouredAfterClose)->Arg(500)->Arg(2000)->ArgName("after_close_ms")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Three threads allocating at once as the program's busiest do while an answer streams in: the
// streaming thread builds each snapshot (a tree of small nodes and strings, now and then a block
// of some KB) and hands a quarter of what it built to the main thread, which frees it there and
// lays out views (blocks of every small size, texts of a few KB); the accessibility thread asks
// and reads (short strings, messages of up to a few KB). Nanoseconds per allocation and free, in
// this process on the program's allocator and on glibc's own with its default arenas, taken in
// turn. Medians of five runs of each.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);

struct Heap {
    void* (*take)(size_t);
    void (*give)(void*);
};

struct ThreadPattern {
    int rounds;
    int blocksPerRound;
    // Shares of small (16-256 B), medium (up to mediumMax) and large (up to largeMax) blocks.
    double mediumShare;
    double largeShare;
    size_t mediumMax;
    size_t largeMax;
};

std::vector<size_t> blockSizes(const ThreadPattern& pattern, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::vector<size_t> sizes(size_t(pattern.rounds) * size_t(pattern.blocksPerRound));
    for (size_t& size : sizes) {
        const double kind = share(random);
        const size_t low = kind < pattern.largeShare ? pattern.mediumMax : kind < pattern.largeShare + pattern.mediumShare ? 256 : 16;
        const size_t high = kind < pattern.largeShare ? pattern.largeMax : kind < pattern.largeShare + pattern.mediumShare ? pattern.mediumMax : 256;
        size = std::uniform_int_distribution<size_t>(low, high)(random);
    }
    return sizes;
}

// Nanoseconds per allocation and free of one run of the three threads on `heap`.
double threeThreadsNsPerPair(const Heap& heap) {
    const ThreadPattern streaming{150, 2000, 0.10, 0.01, 4096, 64 << 10};
    const ThreadPattern main{200, 1500, 0.10, 0.005, 8192, 32 << 10};
    const ThreadPattern accessibility{1500, 200, 0.05, 0.0, 4096, 4096};
    const std::vector<size_t> streamingSizes = blockSizes(streaming, 1);
    const std::vector<size_t> mainSizes = blockSizes(main, 2);
    const std::vector<size_t> accessibilitySizes = blockSizes(accessibility, 3);
    std::mutex handedMutex;
    std::vector<void*> handed;
    std::atomic<bool> streamingDone{false};
    std::atomic<int> ready{0};
    const auto start = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 3) {
        }
    };
    const auto touch = [](void* block, size_t size) { static_cast<char*>(block)[size - 1] = 1; };
    const auto clock = std::chrono::steady_clock::now;
    std::chrono::steady_clock::time_point began;
    std::thread streamingThread([&] {
        start();
        std::vector<void*> live;
        for (int round = 0; round < streaming.rounds; ++round) {
            for (int i = 0; i < streaming.blocksPerRound; ++i) {
                const size_t size = streamingSizes[size_t(round * streaming.blocksPerRound + i)];
                live.push_back(heap.take(size));
                touch(live.back(), size);
            }
            std::vector<void*> toMain;
            for (size_t i = 0; i < live.size(); ++i) {
                if (i % 4 == 0)
                    toMain.push_back(live[i]);
                else
                    heap.give(live[i]);
            }
            live.clear();
            const std::lock_guard lock(handedMutex);
            handed.insert(handed.end(), toMain.begin(), toMain.end());
        }
        streamingDone = true;
    });
    std::thread accessibilityThread([&] {
        start();
        std::vector<void*> live;
        for (int round = 0; round < accessibility.rounds; ++round) {
            for (int i = 0; i < accessibility.blocksPerRound; ++i) {
                const size_t size = accessibilitySizes[size_t(round * accessibility.blocksPerRound + i)];
                live.push_back(heap.take(size));
                touch(live.back(), size);
            }
            for (void* block : live)
                heap.give(block);
            live.clear();
        }
    });
    began = clock();
    start();
    std::vector<void*> live;
    std::vector<void*> received;
    for (int round = 0; round < main.rounds || !streamingDone || !received.empty(); ++round) {
        if (round < main.rounds) {
            for (int i = 0; i < main.blocksPerRound; ++i) {
                const size_t size = mainSizes[size_t(round * main.blocksPerRound + i)];
                live.push_back(heap.take(size));
                touch(live.back(), size);
            }
            for (auto block = live.rbegin(); block != live.rend(); ++block)
                heap.give(*block);
            live.clear();
        }
        received.clear();
        {
            const std::lock_guard lock(handedMutex);
            received.swap(handed);
        }
        for (void* block : received)
            heap.give(block);
        if (round >= main.rounds && received.empty() && !streamingDone)
            std::this_thread::yield();
    }
    streamingThread.join();
    accessibilityThread.join();
    {
        const std::lock_guard lock(handedMutex);
        for (void* block : handed)
            heap.give(block);
    }
    const double pairs = double(streamingSizes.size() + mainSizes.size() + accessibilitySizes.size());
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(clock() - began).count()) / pairs;
}

void ThreeAllocatingThreads(benchmark::State& state) {
    const Heap program{std::malloc, std::free};
    const Heap glibc{__libc_malloc, __libc_free};
    std::vector<double> onProgram;
    std::vector<double> onGlibc;
    // glibc sets its heap up on the first allocation, which must not come from several threads at
    // once: in the program it is done before any thread exists.
    glibc.give(glibc.take(1));
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            onProgram.push_back(threeThreadsNsPerPair(program));
            onGlibc.push_back(threeThreadsNsPerPair(glibc));
        }
        state.SetIterationTime(percentile(onProgram, 0.5) / 1e9);
    }
    state.counters["program_allocator_ns_per_pair"] = percentile(onProgram, 0.5);
    state.counters["glibc_default_arenas_ns_per_pair"] = percentile(onGlibc, 0.5);
}
BENCHMARK(ThreeAllocatingThreads)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--program=", 10) == 0) {
            program = QString::fromLocal8Bit(argv[i] + 10);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vontel-bench-XXXXXX"));
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    vontel::providers::APIKeyStore::shared().saveAPIKey(QString(), vontel::providers::LLMProviderKind::custom);
    benchmark::Shutdown();
    return 0;
}

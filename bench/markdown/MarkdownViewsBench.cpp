// The main thread's share of a streamed answer: a 16, a 64 and a 256 KB answer (English and Chinese,
// headings, lists, a table, code, formulas) cut into small snapshots, each converted beforehand
// as the reading thread would, then applied to a document view and laid out at the panel's
// width, in a scrolling area of the panel's size that is painted between snapshots. Reported per
// snapshot (mean, the worst, and the mean of the last kilobyte's snapshots, which at 64 and 256 KB
// must cost no more than at 16), the paint apart, and for the whole stream; beside it the peer:
// QTextDocument rebuilt from the same Markdown and laid out.
#include "markdown/block/StreamedConversion.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/DocumentRevision.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vontel::markdown;

namespace {

constexpr int kWidth = 560;
// The panel's answer area: what of the answer is on screen and painted.
constexpr int kVisibleHeight = 600;
constexpr qsizetype kStep = 48;

QByteArray answer(int kilobytes = 16) {
    // 256 KB: the 64 KB answer four times over.
    if (kilobytes > 64) {
        QByteArray out;
        for (int copies = kilobytes / 64; copies > 0; --copies)
            out += answer(64) + "\n\n";
        return out;
    }
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/answer_%1k.md").arg(kilobytes));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the %d KB answer\n", kilobytes);
        std::exit(1);
    }
    return file.readAll();
}

struct Snapshot {
    qsizetype bytes;
    QString text;
    RenderableDocument document;
};

MarkdownRenderConfig config() {
    return MarkdownRenderConfig::defaultConfig()
        .withBlockSpacing(MarkdownRenderConfig::defaultBlockSpacing)
        .withShouldAnimateText(true);
}

// Where each prefix ends, in steps of a few bytes, never splitting a character.
std::vector<qsizetype> prefixEnds(const QByteArray& bytes) {
    std::vector<qsizetype> result;
    for (qsizetype end = kStep;; end += kStep) {
        qsizetype cut = std::min(end, bytes.size());
        while (cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        result.push_back(cut);
        if (cut >= bytes.size())
            break;
    }
    return result;
}

// Every prefix in steps of a few bytes, never splitting a character.
std::vector<std::pair<qsizetype, QString>> prefixes(int kilobytes) {
    const QByteArray bytes = answer(kilobytes);
    std::vector<std::pair<qsizetype, QString>> result;
    for (const qsizetype end : prefixEnds(bytes))
        result.emplace_back(end, QString::fromUtf8(bytes.left(end)));
    return result;
}

// The 16 KB answer's snapshots, converted off the clock as the reading thread would.
const std::vector<Snapshot>& snapshots() {
    static const std::vector<Snapshot> all = [] {
        const LaTexPreProcessorImpl preprocessor;
        std::vector<Snapshot> result;
        for (auto& [bytes, text] : prefixes(16))
            result.push_back({bytes, text, renderMarkdown(preprocessor, text, config())});
        return result;
    }();
    return all;
}

// The main thread's own processor time, which other processes on a busy machine do not inflate.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The main thread's minor page faults and its processor time in the kernel so far: what instruction
// counts do not show (memory handed back and faulted in again).
struct KernelShare {
    double faults = 0;
    double systemMs = 0;
};

KernelShare kernelShare() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {double(usage.ru_minflt), double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3};
}

struct Summary {
    double mean = 0;
    double p95 = 0;
    double max = 0;
    double lastKbMean = 0;
};

// `bytes` holds each snapshot's length; the last kilobyte's snapshots are where a cost that grows
// with the answer shows most.
Summary summarise(const std::vector<double>& perSnapshot, const std::vector<qsizetype>& bytes) {
    Summary summary;
    double sum = 0;
    double late = 0;
    int lateCount = 0;
    for (size_t i = 0; i < perSnapshot.size(); ++i) {
        sum += perSnapshot[i];
        if (bytes[i] >= bytes.back() - 1024) {
            late += perSnapshot[i];
            ++lateCount;
        }
    }
    std::vector<double> sorted = perSnapshot;
    std::sort(sorted.begin(), sorted.end());
    summary.mean = sum / double(perSnapshot.size());
    summary.p95 = sorted[size_t(double(sorted.size()) * 0.95)];
    summary.max = sorted.back();
    summary.lastKbMean = lateCount > 0 ? late / lateCount : 0;
    return summary;
}

// Layout requests travel up one level of nested views per round. Every posted event is
// delivered, as the program's event loop does between two snapshots: left waiting (the code
// blocks' highlight requests among them), they made each round walk a queue as long as the stream.
void layOut(DocumentView& view) {
    for (int round = 0; round < 16; ++round)
        QCoreApplication::sendPostedEvents();
    view.resize(kWidth, view.heightForWidth(kWidth));
    QCoreApplication::sendPostedEvents();
}

// One snapshot onto the screen: everything the main thread does for it. Kept out of line so that
// a profiler can count this alone (callgrind --toggle-collect='*applySnapshot*').
[[gnu::noinline]] void applySnapshot(DocumentView& view, const DocumentRevision& revision) {
    view.setDocument(revision);
    layOut(view);
    // No tail call: a jump out of the function would end its count before the work is done.
    benchmark::ClobberMemory();
}

// The same for a snapshot of the answer's last kilobyte, where a cost that grows with the answer
// shows most (callgrind --toggle-collect='*applyInLastKilobyte*').
[[gnu::noinline]] void applyInLastKilobyte(DocumentView& view, const DocumentRevision& revision) {
    applySnapshot(view, revision);
    benchmark::ClobberMemory();
}

// The 16, 64 or 256 KB answer; each snapshot is made, converted and compared with the one before
// it off the clock just before it is applied, as the source and the reading thread do.
void BM_StreamThroughViews(benchmark::State& state) {
    const int kilobytes = int(state.range(0));
    const QByteArray text = answer(kilobytes);
    const std::vector<qsizetype> bytes = prefixEnds(text);
    const LaTexPreProcessorImpl preprocessor;
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> faults;
    std::vector<double> system;
    std::vector<double> paint;
    int height = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        // As in the panel: the answer scrolls in an area of the panel's size, and between two
        // snapshots the event loop runs and the area is painted (off the clock, reported apart), so
        // that no region waiting to be painted grows over the stream. The whole area is painted, not
        // only what changed: the paint's figure is an upper bound of what the panel paints.
        QScrollArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* view = new DocumentView(RenderableDocument::empty(), config(), nullptr);
        view->resize(kWidth, 100);
        area.setWidget(view);
        area.resize(kWidth + area.verticalScrollBar()->sizeHint().width(), kVisibleHeight);
        area.show();
        // Until the window is exposed nothing is painted, and what waits to be painted only grows.
        QElapsedTimer waited;
        waited.start();
        while (!area.windowHandle()->isExposed() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!area.windowHandle()->isExposed()) {
            state.SkipWithError("the view's window was never exposed");
            return;
        }
        wall.clear();
        paint.clear();
        cpu.clear();
        faults.clear();
        system.clear();
        cpuTotal = 0;
        QElapsedTimer timer;
        double total = 0;
        std::shared_ptr<const RenderableDocument> basis;
        StreamedConversion conversion(preprocessor, config());
        QString previous;
        for (const qsizetype end : bytes) {
            // Every size alike, so that the conversion leaves the caches as the reading thread
            // would, told as it is that the answer only grew.
            const QString snapshot = QString::fromUtf8(text.first(end));
            RenderableDocument document = conversion.convert(snapshot, previous.size());
            previous = snapshot;
            const DocumentRevision revision =
                DocumentRevision::after(std::move(basis), std::move(document), conversion.keptBlocks());
            basis = revision.document;
            timer.start();
            const double cpuStart = threadCpuMs();
            const KernelShare kernelStart = kernelShare();
            if (end >= bytes.back() - 1024)
                applyInLastKilobyte(*view, revision);
            else
                applySnapshot(*view, revision);
            cpu.push_back(threadCpuMs() - cpuStart);
            const KernelShare kernelEnd = kernelShare();
            faults.push_back(kernelEnd.faults - kernelStart.faults);
            system.push_back(kernelEnd.systemMs - kernelStart.systemMs);
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            total += wall.back();
            cpuTotal += cpu.back();
            const double paintStart = threadCpuMs();
            QCoreApplication::processEvents();
            area.repaint();
            paint.push_back(threadCpuMs() - paintStart);
        }
        state.SetIterationTime(total / 1e3);
        height = view->height();
    }
    const Summary wallSummary = summarise(wall, bytes);
    const Summary cpuSummary = summarise(cpu, bytes);
    state.counters["snapshots"] = double(bytes.size());
    // The laid-out answer's height, a check that the views did lay it out.
    state.counters["height_px"] = height;
    state.counters["mean_ms"] = wallSummary.mean;
    state.counters["p95_ms"] = wallSummary.p95;
    state.counters["max_ms"] = wallSummary.max;
    state.counters["last_kb_mean_ms"] = wallSummary.lastKbMean;
    state.counters["cpu_mean_ms"] = cpuSummary.mean;
    state.counters["cpu_p95_ms"] = cpuSummary.p95;
    state.counters["cpu_max_ms"] = cpuSummary.max;
    state.counters["cpu_last_kb_mean_ms"] = cpuSummary.lastKbMean;
    state.counters["cpu_stream_ms"] = cpuTotal;
    state.counters["last_kb_faults"] = summarise(faults, bytes).lastKbMean;
    state.counters["last_kb_system_ms"] = summarise(system, bytes).lastKbMean;
    state.counters["paint_cpu_mean_ms"] = summarise(paint, bytes).mean;
    state.counters["paint_cpu_last_kb_mean_ms"] = summarise(paint, bytes).lastKbMean;
}

// The last snapshot applied to a view that shows the one before it: the work at 16 KB.
void BM_LastSnapshotAt16k(benchmark::State& state) {
    const std::vector<Snapshot>& stream = snapshots();
    DocumentView view(stream[stream.size() - 2].document, config(), nullptr);
    view.resize(kWidth, 100);
    view.show();
    layOut(view);
    for (auto _ : state) {
        view.setDocument(stream.back().document);
        layOut(view);
        state.PauseTiming();
        view.setDocument(stream[stream.size() - 2].document);
        layOut(view);
        state.ResumeTiming();
    }
}

// The peer: a QTextDocument rebuilt from the whole Markdown and laid out at the same width.
void BM_QTextDocumentPeerAt16k(benchmark::State& state) {
    const QString text = snapshots().back().text;
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(text);
        document.setTextWidth(kWidth);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

// One paint of a long paragraph whose second half has just arrived: its words fade in one after
// another, a few of them part way and the rest not yet begun.
void BM_PaintFadingParagraph(benchmark::State& state) {
    ManualAnimationClock clock;
    MarkdownContext context;
    context.config = config();
    context.clock = &clock;
    QString words;
    for (int i = 0; i < 400; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    TextAttributes attributes;
    attributes.font = MarkdownRenderConfig::defaultParagraphStyle().textFonts.normal;
    ParagraphView view(&context);
    view.setParagraphContents(AttributedString(words.left(words.size() / 2), attributes), std::nullopt, false);
    view.setParagraphContents(AttributedString(words, attributes), std::nullopt, true);
    view.resize(kWidth, view.heightForWidth(kWidth));
    clock.set(0.3);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image);
    }
    state.counters["fading_ranges"] = double(view.activeAnimations().size());
}

}  // namespace

BENCHMARK(BM_PaintFadingParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamThroughViews)->Arg(16)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LastSnapshotAt16k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPeerAt16k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

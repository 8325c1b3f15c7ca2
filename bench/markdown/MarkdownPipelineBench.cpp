// The Markdown pipeline on realistic answers of 1, 4, 16 and 64 KB: pre-process, parse, convert
// and their sum; the floor (raw cmark-gfm on the same pre-processed text), the two taken in turn
// for their ratio, and the peer (QTextDocument's GitHub Markdown reader); a 32 KB answer replayed
// in 40-byte steps, every prefix processed whole; the reading thread over answers of 16, 64 and
// 256 KB streamed in 48-byte steps, its settled blocks kept (prose; one long table, list or code
// block; prose after its reference definitions); the hostile corpus, which must come through
// without a crash; and the hostile classes made to 16, 32 and 64 KB, whose time must grow linearly
// with their size, whole and streamed; and, each in a fresh copy of this program, the first hostile snapshot of a
// process against later ones, its resident peak, and what stays resident once small answers
// follow it.
#include "markdown/block/BlockConversion.h"
#include "markdown/block/StreamedConversion.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/ui/DocumentRevision.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include "HostileMarkdown.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTextDocument>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace vontel::markdown;

namespace {

constexpr qsizetype kReplayStep = 40;
const char* const kAnswerSizes[] = {"1k", "4k", "16k", "64k"};
const char* const kHostile[] = {"deep_quotes", "deep_lists", "emphasis_bomb", "nested_emphasis", "long_pipe_rows",
                                "unmatched_math"};

QByteArray corpus(const QString& name) {
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/") + name + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read corpus %s\n", qPrintable(name));
        std::exit(1);
    }
    return file.readAll();
}

QString answer(int sizeIndex) {
    return QString::fromUtf8(corpus(QStringLiteral("answer_") + QLatin1String(kAnswerSizes[sizeIndex])));
}

LatexMatchingSet allRules() {
    return LatexMatchingSet(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
}

QString preprocess(const LaTexPreProcessorImpl& preprocessor, const QString& text) {
    return MarkdownParserImpl::preprocess(preprocessor, text, allRules());
}

// As the views' reading thread runs it (renderMarkdown).
size_t pipeline(const LaTexPreProcessorImpl& preprocessor, const QString& text, const MarkdownRenderConfig& config,
                TreeMemory memory = TreeMemory::arena) {
    const MarkdownNode document =
        MarkdownTree::parseWithinCellBudget(preprocessor.processWithinCellBudget(text, allRules()), memory);
    return BlockConversion::convert(document, config).size();
}

void label(benchmark::State& state, qsizetype bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::to_string(bytes) + " bytes");
}

void BM_Preprocess(benchmark::State& state) {
    const QString text = answer(int(state.range(0)));
    const LaTexPreProcessorImpl preprocessor;
    for (auto _ : state)
        benchmark::DoNotOptimize(preprocess(preprocessor, text));
    label(state, text.toUtf8().size());
}

void BM_Parse(benchmark::State& state) {
    const LaTexPreProcessorImpl preprocessor;
    const QString text = preprocess(preprocessor, answer(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownTree::parse(text));
    label(state, text.toUtf8().size());
}

void BM_Convert(benchmark::State& state) {
    const LaTexPreProcessorImpl preprocessor;
    const QString text = preprocess(preprocessor, answer(int(state.range(0))));
    const MarkdownNode document = MarkdownTree::parse(text);
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockConversion::convert(document, config));
    label(state, text.toUtf8().size());
}

void BM_Pipeline(benchmark::State& state) {
    const QString text = answer(int(state.range(0)));
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline(preprocessor, text, config));
    label(state, text.toUtf8().size());
}

void cmarkFloor(const QByteArray& bytes) {
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS);
    for (const char* name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node* document = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(document);
    cmark_node_free(document);
    cmark_parser_free(parser);
}

// Raw cmark-gfm with the same options and extensions on the same pre-processed bytes.
void BM_CmarkFloor(benchmark::State& state) {
    const LaTexPreProcessorImpl preprocessor;
    const QByteArray bytes = preprocess(preprocessor, answer(int(state.range(0)))).toUtf8();
    cmark_gfm_core_extensions_ensure_registered();
    for (auto _ : state)
        cmarkFloor(bytes);
    label(state, bytes.size());
}

// The pipeline's time over the floor's, the two taken in turn so that a machine whose speed
// drifts (other loads, a virtual machine's neighbours) slows both alike: the figure as a ratio.
void BM_PipelineOverFloor(benchmark::State& state) {
    const QString text = answer(int(state.range(0)));
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    const QByteArray bytes = preprocess(preprocessor, text).toUtf8();
    cmark_gfm_core_extensions_ensure_registered();
    double pipelineSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pipeline(preprocessor, text, config));
        const auto middle = std::chrono::steady_clock::now();
        cmarkFloor(bytes);
        const auto end = std::chrono::steady_clock::now();
        pipelineSeconds += std::chrono::duration<double>(middle - start).count();
        floorSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["pipeline_over_floor"] = floorSeconds > 0 ? pipelineSeconds / floorSeconds : 0;
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pipeline_us"] = 1e6 * pipelineSeconds / runs;
    state.counters["floor_us"] = 1e6 * floorSeconds / runs;
    label(state, text.toUtf8().size());
}

void BM_QTextDocumentPeer(benchmark::State& state) {
    const QString text = answer(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        document.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
        benchmark::DoNotOptimize(document.blockCount());
    }
    label(state, text.toUtf8().size());
}

// What streaming does: every 40-byte prefix of a 32 KB answer is processed whole.
void BM_StreamReplay(benchmark::State& state) {
    const QByteArray bytes = corpus(QStringLiteral("answer_32k"));
    QList<QString> prefixes;
    for (qsizetype end = kReplayStep;; end += kReplayStep) {
        qsizetype cut = std::min(end, bytes.size());
        while (cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;  // never split a character
        prefixes.append(QString::fromUtf8(bytes.left(cut)));
        if (cut >= bytes.size())
            break;
    }
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    for (auto _ : state) {
        size_t blocks = 0;
        for (const QString& prefix : prefixes)
            blocks += pipeline(preprocessor, prefix, config);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetLabel(std::to_string(prefixes.size()) + " snapshots");
}

double threadCpuMs();

// The answer of `kilobytes` KB: a corpus answer, the 64 KB one four times over for 256 KB.
QString proseAnswer(qsizetype kilobytes) {
    if (kilobytes <= 64)
        return answer(kilobytes <= 16 ? 2 : 3);
    QString text;
    for (qsizetype copies = kilobytes / 64; copies > 0; --copies)
        text += answer(3) + QStringLiteral("\n\n");
    return text;
}

// What a streamed answer is: prose, or one long block after a line of it, or prose after the
// reference definitions it cites.
enum class StreamedShape { prose, table, list, code, definitionsFirst };
const char* const kStreamedShapes[] = {"prose", "table", "list", "code", "definitions_first"};

QString streamedAnswer(StreamedShape shape, qsizetype kilobytes) {
    const qsizetype size = kilobytes * 1024;
    QString text;
    const auto fill = [&](const auto& line) {
        for (int i = 0; text.size() < size; ++i)
            text += line(QString::number(i));
    };
    switch (shape) {
    case StreamedShape::prose:
        return proseAnswer(kilobytes);
    case StreamedShape::table:
        text = QStringLiteral("The figures:\n\n| Name | Kind | Size | Note |\n|:---|:---:|---:|---|\n");
        fill([](const QString& n) {
            return QStringLiteral("| row ") + n + QStringLiteral(" | **kind** | ") + n +
                   QStringLiteral(" | `note` it's fine |\n");
        });
        return text;
    case StreamedShape::list:
        text = QStringLiteral("The steps:\n\n");
        fill([](const QString& n) {
            return QStringLiteral("- step ") + n + QStringLiteral(" with **bold** text and `code` in it\n");
        });
        return text;
    case StreamedShape::code:
        text = QStringLiteral("The code:\n\n```cpp\n");
        fill([](const QString& n) {
            return QStringLiteral("    total += values[i] * factor(") + n + QStringLiteral("); // step\n");
        });
        return text;
    case StreamedShape::definitionsFirst:
        return QStringLiteral("[1]: https://example.org/one \"One\"\n[2]: https://example.org/two\n\n") +
               proseAnswer(kilobytes);
    }
    return text;
}

// The ends of the snapshots a stream shows in steps of `step` UTF-8 bytes, never splitting a
// character: each snapshot is made just before it is read, as the source makes it.
std::vector<qsizetype> streamedEnds(const QByteArray& bytes, qsizetype step) {
    std::vector<qsizetype> out;
    for (qsizetype end = step;; end += step) {
        qsizetype cut = std::min(end, bytes.size());
        while (cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out.push_back(cut);
        if (cut >= bytes.size())
            break;
    }
    return out;
}

// What the reading thread does over one streamed answer (StreamedMarkdownController): every
// 48-byte snapshot converted, told that it grew the one before, its settled blocks kept, and
// compared with the one before. total_ms is its processor time over the stream (making the
// snapshots not counted), last_ms the mean of the last 32 snapshots, whole_ms a parse of the
// final answer whole, as every snapshot cost before.
void BM_StreamedReading(benchmark::State& state) {
    const QString text = streamedAnswer(StreamedShape(state.range(0)), state.range(1));
    const QByteArray bytes = text.toUtf8();
    const std::vector<qsizetype> ends = streamedEnds(bytes, 48);
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    constexpr size_t kLast = 32;
    double lastMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        StreamedConversion conversion(preprocessor, config);
        std::shared_ptr<const RenderableDocument> basis;
        QString previous;
        double total = 0;
        double last = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            const QString snapshot = QString::fromUtf8(bytes.first(ends[i]));
            // The panel tells its readers that the answer only grew.
            const qsizetype unchanged = i > 0 ? previous.size() : 0;
            previous = snapshot;
            const double start = threadCpuMs();
            RenderableDocument document = conversion.convert(snapshot, unchanged);
            DocumentRevision revision =
                DocumentRevision::after(std::move(basis), std::move(document), conversion.keptBlocks());
            basis = revision.document;
            const double spent = threadCpuMs() - start;
            // The controller hands the previous document on with the revision, and the main
            // thread lets it go on a pool thread: freeing it is no part of the reading thread's work.
            revision = {};
            total += spent;
            if (i + kLast >= ends.size())
                last += spent;
        }
        totalMs = total;
        lastMs = last / double(std::min(kLast, ends.size()));
        state.SetIterationTime(totalMs / 1000.0);
        benchmark::DoNotOptimize(basis);
    }
    const double wholeStart = threadCpuMs();
    benchmark::DoNotOptimize(pipeline(preprocessor, text, config));
    state.counters["whole_ms"] = threadCpuMs() - wholeStart;
    state.counters["total_ms"] = totalMs;
    state.counters["last_ms"] = lastMs;
    state.counters["snapshots"] = double(ends.size());
    state.SetLabel(std::string(kStreamedShapes[state.range(0)]) + ", " + std::to_string(bytes.size()) + " bytes");
}

void BM_Hostile(benchmark::State& state) {
    const QString name = QLatin1String(kHostile[state.range(0)]);
    const QString text = QString::fromUtf8(corpus(name));
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    const MarkdownParserImpl parser;
    const MarkdownParseOption rewriting{true, MarkdownParser::defaultOption().latexMatchingRules};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pipeline(preprocessor, text, config));
        const MarkdownParseResult rewritten = parser.parseNow(text, rewriting);
        benchmark::DoNotOptimize(extractPlainText(rewritten.document, false, CitationCoder::defaultCoder()));
    }
    state.SetLabel(name.toStdString());
}

// The whole per-snapshot pipeline of the fuzzing run: pre-processing, the plain parse and
// conversion, the parse with the rewriters for unfinished markup, plain-text extraction.
struct FuzzSnapshot {
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownParserImpl parser;
    const MarkdownParseOption rewriting{true, MarkdownParser::defaultOption().latexMatchingRules};

    void operator()(const QString& text) const {
        benchmark::DoNotOptimize(pipeline(preprocessor, text, MarkdownRenderConfig::defaultConfig()));
        const MarkdownParseResult rewritten = parser.parseNow(text, rewriting);
        benchmark::DoNotOptimize(extractPlainText(rewritten.document, false, CitationCoder::defaultCoder()));
    }
};

// The peak counter is the process's resident peak so far: run one benchmark per process
// (--benchmark_filter=BM_HostileClass/<class>/<KB>$) to read it for that class alone, or read
// BM_HostileInFreshProcess.
void BM_HostileClass(benchmark::State& state) {
    const vontel::testing::HostileClass& hostileClass = vontel::testing::hostileClasses()[size_t(state.range(0))];
    const QString text = hostileClass.make(state.range(1) * 1024).text;
    const FuzzSnapshot snapshot;
    for (auto _ : state)
        snapshot(text);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetLabel(std::string(hostileClass.name) + ", " + std::to_string(text.toUtf8().size()) + " bytes");
}

// A hostile class streamed as the reading thread reads it: 32 snapshots of growing length, each
// told that it grew the one before. max_ms is the dearest snapshot's processor time (the last
// ones, nearly the whole text, as a later snapshot of a long answer), total_ms the stream's.
void BM_HostileClassStreamed(benchmark::State& state) {
    const vontel::testing::HostileClass& hostileClass = vontel::testing::hostileClasses()[size_t(state.range(0))];
    const QString text = hostileClass.make(state.range(1) * 1024).text;
    const QByteArray bytes = text.toUtf8();
    const std::vector<qsizetype> ends = streamedEnds(bytes, std::max<qsizetype>(1, bytes.size() / 32));
    const LaTexPreProcessorImpl preprocessor;
    for (auto _ : state) {
        StreamedConversion conversion(preprocessor, MarkdownRenderConfig::defaultConfig());
        QString previous;
        double total = 0;
        double most = 0;
        for (const qsizetype end : ends) {
            const QString snapshot = QString::fromUtf8(bytes.first(end));
            const double start = threadCpuMs();
            benchmark::DoNotOptimize(conversion.convert(snapshot, previous.size()));
            const double spent = threadCpuMs() - start;
            previous = snapshot;
            total += spent;
            most = std::max(most, spent);
        }
        state.counters["max_ms"] = most;
        state.counters["total_ms"] = total;
        state.SetIterationTime(total / 1000.0);
    }
    state.SetLabel(std::string(hostileClass.name) + ", " + std::to_string(bytes.size()) + " bytes");
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Inline-heavy texts, whose trees hold a node for nearly every few bytes.
QString inlineHeavy(int kind, qsizetype bytes) {
    static const char* const units[] = {"\\!\\#\\*\\_ ", "__a ", "[a](b) [c] ", "[[[[ ", "~~a~~ "};
    const QString unit = QString::fromLatin1(units[kind]);
    return unit.repeated(bytes / unit.size());
}

const char* const kInlineHeavy[] = {"backslash_escapes", "underscore_runs", "links", "open_brackets", "strike_runs"};

// The pipeline with the trees' nodes in the parse arena and in the heap, side by side in one run,
// with the minor page faults per pass: memory the heap gives back to the system between two
// parses is faulted in again by the next. Inputs: the realistic answers of 4, 16 and 64 KB, the
// inline-heavy texts and the hostile classes at 64 KB.
void BM_TreeMemory(benchmark::State& state) {
    const int input = int(state.range(0));
    const TreeMemory memory = state.range(1) == 0 ? TreeMemory::arena : TreeMemory::heap;
    const int heavy = int(std::size(kInlineHeavy));
    QString text;
    std::string name;
    if (input < 3) {
        text = answer(input + 1);
        name = std::string("answer_") + kAnswerSizes[input + 1];
    } else if (input < 3 + heavy) {
        text = inlineHeavy(input - 3, 64 * 1024);
        name = kInlineHeavy[input - 3];
    } else {
        const vontel::testing::HostileClass& hostileClass = vontel::testing::hostileClasses()[size_t(input - 3 - heavy)];
        text = hostileClass.make(64 * 1024).text;
        name = hostileClass.name;
    }
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    const long faultsBefore = minorFaults();
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline(preprocessor, text, config, memory));
    state.counters["faults_per_pass"] = double(minorFaults() - faultsBefore) / double(state.iterations());
    state.SetLabel(name + (memory == TreeMemory::arena ? ", arena" : ", heap"));
}

constexpr const char* kFreshProcessFlag = "--hostile-in-fresh-process";
constexpr const char* kViewOnlyFlag = "--view-only";
constexpr int kLaterSnapshots = 3;
constexpr int kSmallAnswersAfter = 5;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// The child's side: after one ordinary 1 KB snapshot (fonts, expressions and the like loaded),
// the first snapshot of a hostile 64 KB text, a few more of it, then five 1 KB answers. Prints
// its figures as "name value" lines. A snapshot is the fuzzing run's, or with `viewOnly` what the
// views' reading thread does for one (renderMarkdown).
int hostileInFreshProcess(int classIndex, bool viewOnly) {
    const FuzzSnapshot fuzzSnapshot;
    const auto snapshot = [&](const QString& text) {
        if (viewOnly)
            benchmark::DoNotOptimize(pipeline(fuzzSnapshot.preprocessor, text, MarkdownRenderConfig::defaultConfig()));
        else
            fuzzSnapshot(text);
    };
    const QString small = answer(0);
    const QString hostile = vontel::testing::hostileClasses()[size_t(classIndex)].make(64 * 1024).text;
    snapshot(small);
    const double before = residentMB();
    struct Cost {
        double ms;
        long faults;
    };
    const auto measure = [&] {
        const double cpu = threadCpuMs();
        const long faults = minorFaults();
        snapshot(hostile);
        return Cost{threadCpuMs() - cpu, minorFaults() - faults};
    };
    const Cost first = measure();
    std::vector<Cost> later;
    for (int i = 0; i < kLaterSnapshots; ++i)
        later.push_back(measure());
    std::sort(later.begin(), later.end(), [](const Cost& a, const Cost& b) { return a.ms < b.ms; });
    for (int i = 0; i < kSmallAnswersAfter; ++i)
        snapshot(small);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("first_ms %f\nfirst_faults %ld\nlater_ms %f\nlater_faults %ld\npeak_MB %f\n"
                "rss_before_MB %f\nrss_after_small_MB %f\n",
                first.ms, first.faults, later[kLaterSnapshots / 2].ms, later[kLaterSnapshots / 2].faults,
                double(usage.ru_maxrss) / 1024.0, before, residentMB());
    return 0;
}

// What a process pays for a hostile text depends on what it did before; each class runs in a
// copy of this program of its own. first_ms and later_ms are the main thread's processor time
// for the first and a later snapshot (median of three), with their minor page faults; peak_MB
// is the process's resident peak; rss_after_small_MB what stays resident after five small answers.
// The view_ figures are another copy's, whose snapshots are the views' pipeline alone, as the
// program runs it.
void BM_HostileInFreshProcess(benchmark::State& state) {
    const vontel::testing::HostileClass& hostileClass = vontel::testing::hostileClasses()[size_t(state.range(0))];
    for (auto _ : state) {
        for (const bool viewOnly : {false, true}) {
            QProcess child;
            QStringList arguments{QLatin1String(kFreshProcessFlag), QString::number(state.range(0))};
            if (viewOnly)
                arguments.append(QLatin1String(kViewOnlyFlag));
            child.start(QCoreApplication::applicationFilePath(), arguments);
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                state.SkipWithError("the measuring process failed");
                return;
            }
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 2)
                    continue;
                const std::string name = parts[0].toStdString();
                if (!viewOnly)
                    state.counters[name] = parts[1].toDouble();
                else if (name == "first_ms" || name == "later_ms" || name == "first_faults")
                    state.counters["view_" + name] = parts[1].toDouble();
            }
        }
        state.SetIterationTime(state.counters["first_ms"] / 1000.0);
    }
    state.SetLabel(hostileClass.name);
}

void hostileClassIndices(benchmark::internal::Benchmark* bench) {
    bench->ArgName("class");
    for (int i = 0; i < int(vontel::testing::hostileClasses().size()); ++i)
        bench->Arg(i);
}

void treeMemoryInputs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"input", "heap"});
    const int inputs = 3 + int(std::size(kInlineHeavy)) + int(vontel::testing::hostileClasses().size());
    for (int i = 0; i < inputs; ++i) {
        bench->Args({i, 0});
        bench->Args({i, 1});
    }
}

void hostileClassSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"class", "KB"});
    for (int i = 0; i < int(vontel::testing::hostileClasses().size()); ++i) {
        for (const int kilobytes : {16, 32, 64})
            bench->Args({i, kilobytes});
    }
}

// Prose at 16, 64 and 256 KB, each long block and the definitions first at 64 and 256 KB: the
// reading thread's total at 256 KB is to stay within 4.5 times its total at 64 KB.
void streamedAnswers(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"shape", "KB"});
    bench->Args({0, 16});
    for (int shape = 0; shape < int(std::size(kStreamedShapes)); ++shape) {
        for (const int kilobytes : {64, 256})
            bench->Args({shape, kilobytes});
    }
}

void answerSizes(benchmark::internal::Benchmark* bench) {
    for (int i = 0; i < int(std::size(kAnswerSizes)); ++i)
        bench->Arg(i);
}

void hostileFiles(benchmark::internal::Benchmark* bench) {
    for (int i = 0; i < int(std::size(kHostile)); ++i)
        bench->Arg(i);
}

}  // namespace

BENCHMARK(BM_Preprocess)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pipeline)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CmarkFloor)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineOverFloor)->Apply(answerSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextDocumentPeer)->Apply(answerSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamReplay)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamedReading)->Apply(streamedAnswers)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hostile)->Apply(hostileFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeMemory)->Apply(treeMemoryInputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileClass)->Apply(hostileClassSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileClassStreamed)->Apply(hostileClassSizes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileInFreshProcess)->Apply(hostileClassIndices)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kFreshProcessFlag) == 0)
        return hostileInFreshProcess(std::atoi(argv[2]), argc == 4 && std::strcmp(argv[3], kViewOnlyFlag) == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

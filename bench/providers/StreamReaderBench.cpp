// Throughput of the streamed-reply reader in memory: a recorded event stream repeated to 10 MB,
// fed in network-sized reads through the line splitter and the line parser.
#include "providers/StreamLineParser.h"
#include "providers/StreamLineSplitter.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

using vontel::providers::StreamLineParser;
using vontel::providers::StreamLineResult;
using vontel::providers::StreamLineSplitter;

namespace {

constexpr qsizetype kStreamSize = 10 * 1024 * 1024;
constexpr qsizetype kReadSize = 16 * 1024;

// Runs before the timed loop, so neither the disk read nor the copying is measured. A corpus file
// that cannot be opened ends the whole process with status 1.
QByteArray recordedStream(const char* fileName) {
    QFile file(QStringLiteral(VONTEL_BENCH_CORPUS_DIR "/") + QLatin1String(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read corpus %s\n", fileName);
        std::exit(1);
    }
    const QByteArray sample = file.readAll();
    QByteArray stream;
    // Whole copies are appended until the target is reached, so the stream overshoots by less than
    // one sample: a 3 MB sample gives four copies, 12 MB, within the 13 MB reserved, and nothing
    // reallocates.
    stream.reserve(kStreamSize + sample.size());
    while (stream.size() < kStreamSize)
        stream += sample;
    return stream;
}

// The parser is a template argument, so each instantiation calls one function known at compile
// time.
template <StreamLineResult (*parse)(QByteArrayView)>
void readStream(benchmark::State& state, const char* fileName) {
    const QByteArray stream = recordedStream(fileName);
    for (auto _ : state) {
        // Made anew for each pass, so no state from the end of one pass reaches the next.
        StreamLineSplitter splitter;
        qsizetype textLength = 0;
        const auto onLine = [&](QByteArrayView line) {
            const StreamLineResult result = parse(line);
            textLength += result.text.size();
            return result.kind != StreamLineResult::Kind::finish;
        };
        // The last read is cut to what remains, as sliced() must stay inside the stream: 10 MB
        // plus 100 bytes makes 640 full reads and one of 100 bytes.
        for (qsizetype offset = 0; offset < stream.size(); offset += kReadSize)
            splitter.feed(QByteArrayView(stream).sliced(offset, std::min(kReadSize, stream.size() - offset)), onLine);
        splitter.finish(onLine);
        benchmark::DoNotOptimize(textLength);
    }
    // Counts the stream's real size, which may exceed kStreamSize.
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void BM_OpenAIStream(benchmark::State& state) {
    readStream<&StreamLineParser::parseOpenAILine>(state, "openai-stream.txt");
}

void BM_GeminiStream(benchmark::State& state) {
    readStream<&StreamLineParser::parseGeminiLine>(state, "gemini-stream.txt");
}

// Same corpus and read size as BM_OpenAIStream, so the gap between the two is roughly the cost of
// parsing.
void BM_SplitOnly(benchmark::State& state) {
    const QByteArray stream = recordedStream("openai-stream.txt");
    for (auto _ : state) {
        StreamLineSplitter splitter;
        qsizetype lines = 0;
        const auto onLine = [&](QByteArrayView) {
            ++lines;
            return true;
        };
        for (qsizetype offset = 0; offset < stream.size(); offset += kReadSize)
            splitter.feed(QByteArrayView(stream).sliced(offset, std::min(kReadSize, stream.size() - offset)), onLine);
        splitter.finish(onLine);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

} // namespace

BENCHMARK(BM_OpenAIStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeminiStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

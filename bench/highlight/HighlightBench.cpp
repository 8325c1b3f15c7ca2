#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/highlight/HighlightMarkup.h"
#include "markdown/ui/code/HighlightTaskManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace vontel::markdown;

namespace {

// A model's typical answer code: Python with classes, comprehensions, strings and comments,
// repeated to the size asked for.
const char* const kUnit = R"py(import json
import logging
from dataclasses import dataclass, field
from typing import Iterable, Optional

log = logging.getLogger(__name__)


@dataclass
class Order:
    """An order with its items and a discount in percent."""

    id: int
    items: list[tuple[str, float]] = field(default_factory=list)
    discount: float = 0.0

    def total(self) -> float:
        subtotal = sum(price for _, price in self.items)
        return round(subtotal * (1 - self.discount / 100), 2)


def load_orders(path: str) -> list[Order]:
    with open(path, encoding="utf-8") as handle:
        raw = json.load(handle)
    orders = []
    for entry in raw:
        if not entry.get("items"):
            log.warning("order %s has no items", entry["id"])  # skip empty orders
            continue
        orders.append(Order(entry["id"], [(i["name"], float(i["price"])) for i in entry["items"]]))
    return orders


def best_customer(orders: Iterable[Order]) -> Optional[int]:
    totals = {}
    for order in orders:
        totals[order.id] = totals.get(order.id, 0) + order.total()
    return max(totals, key=totals.get) if totals else None

)py";

QString codeOfSize(int size) {
    const QString unit = QString::fromUtf8(kUnit);
    QString code;
    while (code.size() < size)
        code += unit;
    return code.left(size);
}

HighlightColors colors() { return CodeBlockTheme::defaultTheme().highlightColors(AppAppearance::dark); }

// Runs the main thread's event loop, asleep between events, until `answered` is set by an answer
// or the bound passes. (processEvents with a time limit never sleeps: it spun a core that the
// highlighter's thread could have had.)
void waitFor(const bool& answered, int boundMs = 60000) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    while (!answered && bound.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Sends the request and runs the main thread's event loop until the answer is there.
bool highlightAndWait(HighlightTaskManager& manager, const QString& code) {
    bool answered = false;
    manager.enqueueCode(code, colors(), [&](const HighlightedCode&) { answered = true; });
    waitFor(answered);
    return answered;
}

// The main thread's own processor time, which the highlighter's thread does not add to.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_FirstRequest(benchmark::State& state) {
    const QString code = codeOfSize(int(state.range(0)));
    for (auto _ : state) {
        HighlightTaskManager manager(HighlightJsEngine::shared());
        if (!highlightAndWait(manager, code))
            state.SkipWithError("no answer");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A panel's first code block when the highlighter has let go of its script engine: the script
// loaded, the detection languages prepared, then the request.
void BM_FirstRequestOfAFreshEngine(benchmark::State& state) {
    const QString code = codeOfSize(int(state.range(0)));
    for (auto _ : state) {
        HighlightJsEngine engine;
        HighlightTaskManager manager(engine);
        if (!highlightAndWait(manager, code))
            state.SkipWithError("no answer");
    }
}

void BM_GrowingBlock(benchmark::State& state) {
    const int size = int(state.range(0));
    const QString code = codeOfSize(size + 64);
    HighlightTaskManager manager(HighlightJsEngine::shared());
    highlightAndWait(manager, code.left(size - 64));
    int step = 0;
    for (auto _ : state) {
        // The block grows by a streamed piece each time.
        if (!highlightAndWait(manager, code.left(size + (step++ % 2 == 0 ? 0 : 64))))
            state.SkipWithError("no answer");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// A request answered straight by the engine, the language given.
bool highlightAsAndWait(const QString& language, const QString& code) {
    QObject receiver;
    bool answered = false;
    bool coloured = false;
    HighlightJsEngine::shared().highlight({code, colors(), language, true}, &receiver,
                                          [&](std::optional<HighlightedCode> result) {
                                              answered = true;
                                              coloured = result.has_value();
                                          });
    waitFor(answered, 600000);
    return coloured;
}

// Template literals nested in their own substitutions, as hostile code does it: the markup nests
// one span per level.
QString nestedTemplateLiteral(int size) {
    const int depth = size / 5;
    return QStringLiteral("`${").repeated(depth) + QStringLiteral("}`").repeated(depth);
}

void BM_NestedTemplateLiteral(benchmark::State& state) {
    const QString code = nestedTemplateLiteral(int(state.range(0)));
    for (auto _ : state) {
        if (!highlightAsAndWait(QStringLiteral("javascript"), code))
            state.SkipWithError("not coloured");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Interpolations holding strings holding interpolations in each language whose grammar nests them,
// 16 KB deep: the whole request (the script's highlight and reading its markup) must end within
// the engine's request budget, coloured.
struct NestedCase {
    const char* language;
    const char* open;
    const char* close;
};
const NestedCase kNestedCases[] = {
    {"javascript", "`${", "}`"}, {"typescript", "`${", "}`"}, {"kotlin", "\"${", "}\""},
    {"ruby", "\"#{", "}\""},   {"cs", "$\"{", "}\""},      {"python", "f\"{", "}\""},
};

void BM_NestedInterpolation(benchmark::State& state) {
    const NestedCase& nested = kNestedCases[state.range(0)];
    const QString open = QString::fromUtf8(nested.open);
    const QString close = QString::fromUtf8(nested.close);
    const int depth = int(state.range(1)) / int(open.size() + close.size());
    const QString code = open.repeated(depth) + close.repeated(depth);
    for (auto _ : state) {
        if (!highlightAsAndWait(QString::fromLatin1(nested.language), code))
            state.SkipWithError("not coloured within the request budget");
    }
    state.SetLabel(nested.language);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(1));
}

void nestedCases(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"language", "bytes"});
    for (int i = 0; i < int(std::size(kNestedCases)); ++i)
        bench->Args({i, 16384});
}

// Reading markup whose spans nest as deep as the argument, without the script.
void BM_ReadingNestedMarkup(benchmark::State& state) {
    const int depth = int(state.range(0));
    const QString open = QStringLiteral("<span class=\"hljs-string\">`<span class=\"hljs-subst\">${");
    const QString close = QStringLiteral("}</span>`</span>");
    const QString markup = open.repeated(depth) + close.repeated(depth);
    const QString code = QStringLiteral("`${").repeated(depth) + QStringLiteral("}`").repeated(depth);
    const HighlightStyleSheet sheet = HighlightStyleSheet::parse(colors().styleSheet);
    for (auto _ : state) {
        if (!highlightRuns(code, markup, sheet, QStringLiteral("javascript")))
            state.SkipWithError("markup refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * markup.size() * 2);
}

// Detection of a JSON block with long digit runs whose detection prefix ends inside a string.
void BM_DetectingJsonWithDigitRuns(benchmark::State& state) {
    const QString code = QStringLiteral("[3.14159265358979323846, 2.71828182845904523536, \"") +
                         QStringLiteral("a \\\"quoted\\\" word, ").repeated(40) + QStringLiteral("\"]\n");
    for (auto _ : state) {
        HighlightTaskManager manager(HighlightJsEngine::shared());
        QString language;
        bool answered = false;
        manager.enqueueCode(code, colors(), [&](const HighlightedCode& result) {
            language = result.language;
            answered = true;
        });
        waitFor(answered);
        if (language != QLatin1String("json"))
            state.SkipWithError("not detected as JSON");
    }
}

// What a request costs the main thread, from the request to the answer handed to the block: the
// main thread's processor time, while the engine's work is on its own thread. One request at a
// time, each answered before the next.
void BM_MainThreadShareOfARequest(benchmark::State& state) {
    const QString code = codeOfSize(int(state.range(0)));
    HighlightTaskManager manager(HighlightJsEngine::shared());
    for (auto _ : state) {
        const double start = threadCpuMs();
        if (!highlightAndWait(manager, code))
            state.SkipWithError("no answer");
        state.SetIterationTime((threadCpuMs() - start) / 1e3);
    }
}

BENCHMARK(BM_FirstRequest)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstRequestOfAFreshEngine)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrowingBlock)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NestedTemplateLiteral)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NestedInterpolation)->Apply(nestedCases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadingNestedMarkup)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectingJsonWithDigitRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainThreadShareOfARequest)->Arg(4096)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program warms the engine when an answer first streams in; the benchmarks measure a warm one.
    HighlightJsEngine::warmUp();
    {
        HighlightTaskManager manager(HighlightJsEngine::shared());
        if (!highlightAndWait(manager, codeOfSize(256))) {
            std::fprintf(stderr, "highlight: the highlighter does not answer\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

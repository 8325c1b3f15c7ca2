#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/highlight/HighlightMarkup.h"
#include "markdown/ui/code/HighlightTaskManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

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

// Sends the request and runs the main thread's event loop until the answer is there.
bool highlightAndWait(HighlightTaskManager& manager, const QString& code) {
    bool answered = false;
    manager.enqueueCode(code, colors(), [&](const HighlightedCode&) { answered = true; });
    const QDeadlineTimer deadline(60000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return answered;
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
    const QDeadlineTimer deadline(600000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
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
        const QDeadlineTimer deadline(60000);
        while (!answered && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (language != QLatin1String("json"))
            state.SkipWithError("not detected as JSON");
    }
}

// What a request costs the main thread: the engine's work is elsewhere.
void BM_MainThreadShareOfARequest(benchmark::State& state) {
    const QString code = codeOfSize(int(state.range(0)));
    HighlightTaskManager manager(HighlightJsEngine::shared());
    for (auto _ : state)
        manager.enqueueCode(code, colors(), [](const HighlightedCode&) {});
    highlightAndWait(manager, code);
}

BENCHMARK(BM_FirstRequest)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrowingBlock)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NestedTemplateLiteral)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadingNestedMarkup)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectingJsonWithDigitRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainThreadShareOfARequest)->Arg(4096)->Unit(benchmark::kMicrosecond);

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

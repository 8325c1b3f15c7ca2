// Parsing, finalizing and writing back formulas as models write them, one at a time and as a
// whole answer's worth; and hostile input (nesting at the limit, long flat input, long tables),
// which must come through in time proportional to its length.
#include "math/lib/MTMathList.h"
#include "math/lib/MTMathListBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace vontel::math;

namespace {

// BM_ParseFormula picks an entry by its index, so reordering the table changes which formula a
// numbered run measures. The pmatrix entry is two adjacent literals that the compiler joins, hence
// the missing comma between them.
const char* const kFormulas[] = {
    "x^2 + y^2 = z^2",
    "\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}",
    "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
    "\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}",
    "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
    "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = \\frac{1}{ad-bc}\\begin{pmatrix} d & -b \\\\ -c & a "
    "\\end{pmatrix}",
    "f(x) = \\begin{cases} x^2 & x \\ge 0 \\\\ -x & \\text{otherwise} \\end{cases}",
    "\\left( \\frac{\\partial f}{\\partial x} \\right)^2 + \\mathbf{v} \\cdot \\vec{w}",
    "\\color{#ff0000}{\\alpha} + \\hat{\\beta} \\overset{?}{=} \\gamma'",
};

// Ends the process when the input is rejected, so a quick failure is never timed as a parse and
// callers may dereference the result unchecked.
MTMathListPtr parse(const QString& latex) {
    MTParseError error;
    auto list = MTMathListBuilder::buildFromString(latex, &error);
    if (!list) {
        std::fprintf(stderr, "benchmark input does not parse: %s\n", qPrintable(error.localizedDescription));
        std::exit(1);
    }
    return list;
}

void BM_ParseFormula(benchmark::State& state) {
    const QString latex = QString::fromUtf8(kFormulas[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(MTMathListBuilder::buildFromString(latex));
    // QString holds two-byte UTF-16 units: the first formula has 15 of them and counts as 30 bytes
    // per iteration.
    state.SetBytesProcessed(state.iterations() * latex.size() * 2);
}
BENCHMARK(BM_ParseFormula)->DenseRange(0, std::size(kFormulas) - 1);

// One iteration covers the whole table, and the conversion from UTF-8 is timed with it, unlike in
// BM_ParseFormula.
void BM_AllFormulasParseFinalizeWrite(benchmark::State& state) {
    for (auto _ : state)
        for (const char* formula : kFormulas) {
            const auto list = parse(QString::fromUtf8(formula));
            benchmark::DoNotOptimize(list->finalized());
            benchmark::DoNotOptimize(MTMathListBuilder::mathListToString(list));
        }
}
BENCHMARK(BM_AllFormulasParseFinalizeWrite);

void BM_NestingAtTheLimit(benchmark::State& state) {
    // One level under the limit, because parse() would end the whole run if the builder refused
    // the input.
    const int depth = static_cast<int>(MTMathListBuilder::kMaxNestingDepth) - 1;
    const QString latex = QString(depth, u'{') + u'x' + QString(depth, u'}');
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(latex)->finalized());
}
BENCHMARK(BM_NestingAtTheLimit);

// The braces are never closed and failure is the expected outcome, so this calls the builder
// directly; parse() would exit on the first error.
void BM_NestingBeyondTheLimit(benchmark::State& state) {
    const QString latex = QString(static_cast<int>(state.range(0)), u'{');
    for (auto _ : state)
        benchmark::DoNotOptimize(MTMathListBuilder::buildFromString(latex));
}
BENCHMARK(BM_NestingBeyondTheLimit)->Range(1 << 10, 1 << 20);

void BM_LongFlatFormula(benchmark::State& state) {
    QString latex;
    // Only whole fragments are appended, so no command is cut in half. The text may overshoot the
    // requested size: at 1024, 41 fragments of 25 characters give 1025.
    while (latex.size() < state.range(0))
        latex += QStringLiteral("a_{i}^{2} + \\alpha 123 - ");
    for (auto _ : state) {
        const auto list = parse(latex);
        benchmark::DoNotOptimize(list->finalized());
    }
    state.SetBytesProcessed(state.iterations() * latex.size() * 2);
    state.SetComplexityN(state.range(0));
}
// Complexity() without an argument fits the timings to the best matching growth curve and reports
// it; a worse curve does not fail the run.
BENCHMARK(BM_LongFlatFormula)->Range(1 << 10, 1 << 18)->Complexity();

void BM_LongNumber(benchmark::State& state) {
    const QString latex(static_cast<int>(state.range(0)), u'7');
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(latex)->finalized());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongNumber)->Range(1 << 10, 1 << 18)->Complexity();

void BM_LongImplicitTable(benchmark::State& state) {
    QString latex;
    while (latex.size() < state.range(0))
        latex += QStringLiteral("a & b \\\\ ");
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(latex)->finalized());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongImplicitTable)->Range(1 << 10, 1 << 18)->Complexity();

// Many rows and one long row: the column count must not be recounted over every row per column.
void BM_TallAndWideImplicitTable(benchmark::State& state) {
    // Half the characters go to rows and half to columns, so both grow with the input. At 1024,
    // half is 512: 170 short rows of three characters, then 512 ampersands that make a last row of
    // 513 cells. Work proportional to rows times columns would show as quadratic growth.
    const int half = static_cast<int>(state.range(0)) / 2;
    QString latex;
    for (int i = 0; i < half / 3; ++i)
        latex += QStringLiteral("a\\\\");
    latex += QString(half, u'&');
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(latex)->finalized());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TallAndWideImplicitTable)->Range(1 << 10, 1 << 16)->Complexity();

} // namespace

BENCHMARK_MAIN();

// Parse + typeset, one formula at a time, over formulas as models write them in answers (inline
// and display), with matrices, cases, large delimiters and accents. The font is loaded once, before
// the first measurement, as in the program. The median over the corpus:
//   math_typeset --benchmark_filter=BM_ParseAndTypeset --benchmark_format=json |
//     python3 -c 'import json,statistics,sys; print(statistics.median(b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"]))'
#include "math/lib/MTMathListBuilder.h"
#include "math/render/MTFont.h"
#include "math/render/MTFormula.h"
#include "math/render/MTMathUILabel.h"
#include "math/render/internal/MTTypesetter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

using namespace vontel::math;

namespace {

struct Formula {
    const char* latex;
    MTLineStyle style;
};

const Formula kCorpus[] = {
    {"x", MTLineStyle::Text},
    {"n", MTLineStyle::Text},
    {"x^2", MTLineStyle::Text},
    {"a_i", MTLineStyle::Text},
    {"O(n \\log n)", MTLineStyle::Text},
    {"\\alpha + \\beta = \\gamma", MTLineStyle::Text},
    {"f(x) = x^2 + 2x + 1", MTLineStyle::Text},
    {"E = mc^2", MTLineStyle::Text},
    {"p \\le 0.05", MTLineStyle::Text},
    {"\\mathbf{v} \\in \\mathbb{R}^n", MTLineStyle::Text},
    {"x^2 + y^2 = z^2", MTLineStyle::Display},
    {"\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}", MTLineStyle::Display},
    {"\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}", MTLineStyle::Display},
    {"\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}", MTLineStyle::Display},
    {"\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1", MTLineStyle::Display},
    {"e^{i\\pi} + 1 = 0", MTLineStyle::Display},
    {"\\left( \\frac{\\partial f}{\\partial x} \\right)^2 + \\vec{w}", MTLineStyle::Display},
    {"P(A \\mid B) = \\frac{P(B \\mid A)\\,P(A)}{P(B)}", MTLineStyle::Display},
    {"\\text{softmax}(z)_i = \\frac{e^{z_i}}{\\sum_j e^{z_j}}", MTLineStyle::Display},
    {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", MTLineStyle::Display},
    {"f(x) = \\begin{cases} x^2 & x \\ge 0 \\\\ -x & \\text{otherwise} \\end{cases}", MTLineStyle::Display},
    {"\\hat{\\theta} = \\arg\\max_\\theta \\log L(\\theta)", MTLineStyle::Display},
    {"\\begin{bmatrix} 1 & 0 & 0 \\\\ 0 & \\cos\\theta & -\\sin\\theta \\\\ 0 & \\sin\\theta & \\cos\\theta \\end{bmatrix}",
     MTLineStyle::Display},
    {"\\Bigg( \\bigg[ \\Big\\{ \\big( x \\big) \\Big\\} \\bigg] \\Bigg)", MTLineStyle::Display},
    {"\\vec{v} = \\dot{x}\\,\\hat{\\imath} + \\tilde{y}\\,\\bar{\\jmath} + \\widehat{abc}", MTLineStyle::Text},
    {"\\overbrace{a + b + c}^{n} = \\underbrace{x + y}_{m} \\quad A \\overset{f}{\\to} B", MTLineStyle::Display},
    {"\\sqrt[3]{\\frac{x^3 + 1}{x - 1}}", MTLineStyle::Display},
    // Matrices and aligned environments.
    {"A = \\begin{bmatrix} a_{11} & a_{12} & a_{13} & a_{14} \\\\ a_{21} & a_{22} & a_{23} & a_{24} \\\\ "
     "a_{31} & a_{32} & a_{33} & a_{34} \\\\ a_{41} & a_{42} & a_{43} & a_{44} \\end{bmatrix}",
     MTLineStyle::Display},
    {"\\det \\begin{vmatrix} a & b & c \\\\ d & e & f \\\\ g & h & i \\end{vmatrix} = aei + bfg + cdh - ceg - bdi - afh",
     MTLineStyle::Display},
    {"\\begin{pmatrix} \\frac{1}{2} & -\\frac{\\sqrt{3}}{2} \\\\ \\frac{\\sqrt{3}}{2} & \\frac{1}{2} \\end{pmatrix}",
     MTLineStyle::Display},
    {"\\begin{aligned} (a+b)^2 &= a^2 + 2ab + b^2 \\\\ (a-b)^2 &= a^2 - 2ab + b^2 \\end{aligned}",
     MTLineStyle::Display},
    // Cases.
    {"|x| = \\begin{cases} x & \\text{if } x \\ge 0 \\\\ -x & \\text{if } x < 0 \\end{cases}", MTLineStyle::Display},
    {"f(n) = \\begin{cases} \\frac{n}{2} & n \\text{ even} \\\\ 3n + 1 & n \\text{ odd} \\\\ 1 & n = 1 "
     "\\end{cases}",
     MTLineStyle::Display},
    // Large delimiters: variants, assemblies and the big family.
    {"\\left( \\frac{\\frac{a}{b}}{\\frac{c}{d}} \\right) \\left[ \\sum_{k=0}^{n} \\binom{n}{k} \\right]",
     MTLineStyle::Display},
    {"\\left\\{ \\begin{matrix} x_1 \\\\ x_2 \\\\ x_3 \\\\ x_4 \\\\ x_5 \\\\ x_6 \\end{matrix} \\right.", MTLineStyle::Display},
    {"\\left\\lfloor \\frac{n}{2} \\right\\rfloor + \\left\\lceil \\frac{n}{2} \\right\\rceil = n \\quad "
     "\\left\\| \\vec{v} \\right\\|",
     MTLineStyle::Display},
    {"\\bigl( \\Bigl[ x \\Bigr] \\bigr) \\quad \\Big\\langle \\psi \\Big| \\phi \\Big\\rangle", MTLineStyle::Text},
    // Accents, bars and stretchy constructions.
    {"\\dot{x} = \\ddot{y} + \\bar{z}^2 - \\check{w} + \\breve{u} + \\acute{a} + \\grave{e}", MTLineStyle::Text},
    {"\\widetilde{f \\circ g} = \\overline{\\overline{z}} + \\underline{x} \\quad \\overrightarrow{AB}",
     MTLineStyle::Display},
    {"x = a_0 + \\cfrac{1}{a_1 + \\cfrac{1}{a_2 + \\cfrac{1}{a_3}}}", MTLineStyle::Display},
};

void BM_ParseAndTypeset(benchmark::State& state) {
    const Formula& formula = kCorpus[state.range(0)];
    const QString latex = QString::fromUtf8(formula.latex);
    const MTFontPtr font = MTFontManager::fontManager().defaultFont();
    for (auto _ : state) {
        const auto list = MTMathListBuilder::buildFromString(latex);
        benchmark::DoNotOptimize(MTTypesetter::createLineForMathList(list, font, formula.style));
    }
    state.SetLabel(formula.latex);
}
BENCHMARK(BM_ParseAndTypeset)->DenseRange(0, std::size(kCorpus) - 1);

// The typesetter alone, for the share of parsing in the figure above.
void BM_TypesetOnly(benchmark::State& state) {
    const Formula& formula = kCorpus[state.range(0)];
    const auto list = MTMathListBuilder::buildFromString(QString::fromUtf8(formula.latex));
    const MTFontPtr font = MTFontManager::fontManager().defaultFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(MTTypesetter::createLineForMathList(list, font, formula.style));
    state.SetLabel(formula.latex);
}
BENCHMARK(BM_TypesetOnly)->DenseRange(0, std::size(kCorpus) - 1);

// A formula already laid out: the cached entry the Markdown views call on every re-render.
void BM_CachedFormulaLayout(benchmark::State& state) {
    const QString latex = QString::fromUtf8(kCorpus[13].latex);
    MTFormula::layout(latex, 16, MTLineStyle::Text, Qt::black);
    for (auto _ : state)
        benchmark::DoNotOptimize(MTFormula::layout(latex, 16, MTLineStyle::Text, Qt::black));
}
BENCHMARK(BM_CachedFormulaLayout);

// The label's paint of its laid-out formula (what its paint event does once laid out), into an
// image the size of the label; and the same through QWidget::render, with the widget machinery.
void BM_LabelPaint(benchmark::State& state) {
    MTMathUILabel label;
    label.setLatex(QString::fromUtf8(kCorpus[state.range(0)].latex));
    label.resize(label.sizeHint());
    label.layoutSubviews();
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, label.height());
    label.displayList()->draw(painter); // the first paint makes the glyph runs and fills the glyph cache
    for (auto _ : state)
        label.displayList()->draw(painter);
    state.SetLabel(kCorpus[state.range(0)].latex);
}
BENCHMARK(BM_LabelPaint)->Arg(10)->Arg(13)->Arg(19);

void BM_LabelRender(benchmark::State& state) {
    MTMathUILabel label;
    label.setLatex(QString::fromUtf8(kCorpus[state.range(0)].latex));
    label.resize(label.sizeHint());
    label.layoutSubviews();
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (auto _ : state)
        label.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    state.SetLabel(kCorpus[state.range(0)].latex);
}
BENCHMARK(BM_LabelRender)->Arg(13);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // \text runs measure with the system font; the label is a widget
    for (const Formula& formula : kCorpus)
        if (!MTMathListBuilder::buildFromString(QString::fromUtf8(formula.latex))) {
            std::fprintf(stderr, "benchmark formula does not parse: %s\n", formula.latex);
            return 1;
        }
    if (!MTFontManager::fontManager().defaultFont()) {
        std::fprintf(stderr, "the math font does not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Our layout against TeX's: the box sizes of formulas set by LuaLaTeX (amsmath, unicode-math) in
// display style at 20 pt with the same math font, written to the fixture by tools/texreference.
// Where the engine follows TeX the sizes agree to a hundredth of a point; the kinds where it departs
// on purpose (tools/texreference/README.md) are held to the size of that departure, or only typeset.
#include "MathRenderTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

using namespace vontel::math;
using namespace vontel::math::test;

namespace {

struct Reference {
    QString kind;
    QString latex;
    double width = 0;
    double height = 0;
    double depth = 0;
};

std::vector<Reference> readReferences() {
    QFile file(QStringLiteral(VONTEL_MATH_FIXTURES "/tex-reference.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<Reference> refs;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() != 5)
            return {};
        refs.push_back({f[0], f[1], f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
    }
    return refs;
}

// TeX prints sizes to 1e-5 pt and rounds to its scaled points; the font's units are 0.02 pt at 20 pt.
constexpr double kMatch = 0.01;

// How far each kind may depart from TeX, per dimension; a kind without tolerances is only typeset.
struct KindRule {
    const char* kind;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> depth;
};

const KindRule kRules[] = {
    // Where the engine follows TeX.
    {"ordinary", kMatch, kMatch, kMatch},
    {"script", kMatch, kMatch, kMatch},
    {"fraction", kMatch, kMatch, kMatch},
    {"radical", kMatch, kMatch, kMatch},
    {"radical-degree", kMatch, kMatch, kMatch},
    {"operator", kMatch, kMatch, kMatch},
    {"delimited", kMatch, kMatch, kMatch},
    {"bar", kMatch, kMatch, kMatch},
    {"accent", kMatch, kMatch, kMatch},
    {"wide-accent", kMatch, kMatch, kMatch},
    {"stack", kMatch, kMatch, kMatch},
    // Departures, held to their size. TeX adds a letter's italic correction when another atom
    // follows it; we add it only before a superscript (at most f's 1.8 pt here).
    {"italic-correction", 2.0, kMatch, kMatch},
    // A list is as wide as its children reach, without the space after a script that ends it
    // (1.12 pt at 20 pt, plus 0.78 pt for a script that ends a script).
    {"trailing-script", 2.0, kMatch, kMatch},
    // Radicals are spaced by their own row of the spacing table (4 mu before an ordinary atom).
    {"radical-spacing", 20.0 / 18 * 4 + kMatch, kMatch, kMatch},
    // Scripts beside an integral drop by the script font's constants, as in appendix G; LuaTeX
    // reads them at the operator's size.
    {"operator-scripts", kMatch, 1.6, 1.3},
    // Named operators are set in the math font, LaTeX sets them in the text font.
    {"named-operator", 3.0, 0.3, 0.1},
    // Both: a named operator's scripts drop by the script font's constants, from the math font's letters.
    {"named-operator-scripts", 3.0, kMatch, 1.3},
    // No flattened accents for tall letters.
    {"flattened-accent", kMatch, 0.3, kMatch},
    // A table's one column is as wide as its cell; its rows are spaced differently (see "table").
    {"table-cell", kMatch, {}, {}},
    // Different constructions: only typeset.
    {"binomial", {}, {}, {}},
    {"big", {}, {}, {}},
    {"brace", {}, {}, {}},
    {"table", {}, {}, {}},
    {"text-limits", {}, {}, {}},
};

const KindRule* ruleFor(const QString& kind) {
    for (const KindRule& rule : kRules)
        if (kind == QLatin1String(rule.kind))
            return &rule;
    return nullptr;
}

TEST(MathTexReferenceTest, BoxSizesAgreeWithTexWhereTheEngineFollowsIt) {
    const auto refs = readReferences();
    ASSERT_GE(refs.size(), 100u) << "the TeX reference fixture is missing or malformed";

    // The largest deviation per kind and dimension; printed on request for the reference figures.
    std::map<QString, std::array<double, 3>> worst;
    std::map<QString, int> counts;
    for (const Reference& ref : refs) {
        SCOPED_TRACE(qPrintable(ref.kind + QStringLiteral(": ") + ref.latex));
        const KindRule* rule = ruleFor(ref.kind);
        ASSERT_TRUE(rule) << "no rule for this kind";
        const auto display = typeset(ref.latex);
        ASSERT_TRUE(display);
        ASSERT_GT(display->width(), 0);
        const double deviation[3] = {display->width() - ref.width, display->ascent() - ref.height,
                                     display->descent() - ref.depth};
        const std::optional<double> tolerance[3] = {rule->width, rule->height, rule->depth};
        const char* names[3] = {"width", "height", "depth"};
        auto& kindWorst = worst[ref.kind];
        ++counts[ref.kind];
        for (int i = 0; i < 3; ++i) {
            if (std::abs(deviation[i]) > std::abs(kindWorst[i]))
                kindWorst[i] = deviation[i];
            if (tolerance[i]) {
                EXPECT_LE(std::abs(deviation[i]), *tolerance[i]) << names[i] << " deviates by " << deviation[i];
            }
        }
    }
    for (const KindRule& rule : kRules)
        EXPECT_TRUE(counts.count(QString::fromLatin1(rule.kind))) << "no reference formula of kind " << rule.kind;

    if (qEnvironmentVariableIsSet("VONTEL_TEX_REFERENCE_SUMMARY")) {
        std::printf("%-18s %3s %9s %9s %9s\n", "kind", "n", "width", "height", "depth");
        for (const KindRule& rule : kRules) {
            const auto& w = worst[QString::fromLatin1(rule.kind)];
            std::printf("%-18s %3d %+9.3f %+9.3f %+9.3f%s\n", rule.kind, counts[QString::fromLatin1(rule.kind)], w[0],
                        w[1], w[2], rule.width || rule.height || rule.depth ? "" : "  (not compared)");
        }
    }
}

} // namespace

/*
 * Checks the LaTeX that the list writer produces. Parsed formulas are compared with an expected
 * spelling, atoms built by hand reach cases without going through the parser, and a corpus of
 * formulas is parsed, written and parsed again. The round trip compares dumps of the two lists and
 * not the strings, because the writer has its own spelling for many inputs.
 */
#include "MathListDump.h"

#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"
#include "math/lib/MTMathListBuilder.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace vontel::math;
using vontel::math::testing::dump;

namespace {

// Uses EXPECT and not ASSERT, since ASSERT can only be used in functions that return void. On
// failure the empty list keeps the caller's loop going, so one bad formula does not hide the
// results of those after it.
MTMathListPtr parse(const QString& latex) {
    MTParseError error;
    auto list = MTMathListBuilder::buildFromString(latex, &error);
    EXPECT_TRUE(list) << latex.toStdString() << ": " << error.localizedDescription.toStdString();
    return list ? list : MTMathList::make();
}

// The writer takes a list, so the atom is wrapped in one of its own. No parser is involved, and a
// wrong result points at the writer or at how the atom was built.
QString latexOf(const MTMathAtomPtr& atom) {
    return MTMathListBuilder::mathListToString(MTMathList::mathListWithAtoms({atom}));
}

} // namespace

// The expected text is the writer's normal form and not an echo of the input: \frac12 gains its
// braces, and x_i^2 comes back with the superscript first.
TEST(MathSerialization, WritesParsedLists) {
    struct Case {
        // The input is parsed and the resulting list written; the second string has to match that
        // output exactly, trailing spaces included.
        const char* latex;
        const char* written;
    };
    // Command names are followed by a space, which keeps a letter after them from being read as
    // part of the name. Several inputs lose their original spelling: \dfrac becomes \frac with
    // \displaystyle in both parts, \widetilde becomes \tilde, and pmatrix becomes a matrix between
    // \left( and \right). A change in the writer's spelling has to be carried into this table.
    const Case cases[] = {
        {"", ""},
        {"\\mathbf{x}y", "\\mathbf{x}y"},
        {"x_i^2", "x^{2}_{i}"},
        {"a-b:c", "a-b:c"},
        {"\\alpha+\\beta", "\\alpha +\\beta "},
        {"\\frac12", "\\frac{1}{2}"},
        {"\\dfrac ab", "\\frac{\\displaystyle{a}}{\\displaystyle{b}}"},
        {"\\binom{n}{k}", "{n \\choose k}"},
        {"a \\brack b", "{a \\brack b}"},
        {"a \\atop b", "{a \\atop b}"},
        {"\\sqrt[3]{x}", "\\sqrt[3]{x}"},
        {"\\sum\\nolimits_0 \\int\\limits", "\\sum \\nolimits _{0}\\int \\limits "},
        {"\\left( x \\right.", "\\left( x\\right. "},
        {"\\left\\langle x \\right\\Vert", "\\left< x\\right\\| "},
        {"\\left\\lceil x \\right\\rfloor", "\\left\\lceil x\\right\\rfloor "},
        {"\\hat{x}\\widetilde{y}", "\\hat{x}\\tilde{y}"},
        {"\\overline{x}\\underline{y}", "\\overline{x}\\underline{y}"},
        {"\\Biggr)", "\\Biggr)"},
        {"\\bigl\\lceil x \\bigr\\rceil", "\\bigl\\lceil x\\bigr\\rceil "},
        {"\\, \\quad \\! \\displaystyle", "\\, \\quad \\! \\displaystyle "},
        {"\\textbf{50\\% \\& \\$x}", "\\textbf{50\\% \\& \\$x}"},
        {"\\color{#f00}{x}\\colorbox{#0f0}{y}", "\\color{#f00}{x}\\colorbox{#0f0}{y}"},
        {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
         "\\left( \\begin{matrix}a&b\\\\ c&d\\end{matrix}\\right) "},
        {"\\begin{aligned} x &= 1 \\\\ y &= 2 \\end{aligned}", "\\begin{aligned}x&=1\\\\ y&=2\\end{aligned}"},
        {"\\begin{cases} 1 & x \\\\ 0 & y \\end{cases}", "\\begin{cases}1&x\\\\ 0&y\\end{cases}"},
        {"a & b \\\\ c", "a&b\\\\ c"},
        {"\\overrightarrow{AB}\\overset{?}{=}\\stackrel{a}{b}\\underset{n}{x}",
         "\\overrightarrow{AB}\\stackrel{?}{=}\\stackrel{a}{b}\\underset{n}{x}"},
        {"\\underset{a}{\\overset{b}{c}}", "\\underset{a}{\\overset{b}{c}}"},
        {"f'", "f^{\\prime }"},
        {"^2", "{}^{2}"},
        {"\\{ \\}", "\\{ \\} "},
        {"\\| \\ \\$", "\\| \\  \\$ "},
        {"\\pm", "\\pm "},
    };
    for (const auto& c : cases) {
        // Puts the input formula into the message of a failure raised in this pass, including one
        // raised inside parse().
        SCOPED_TRACE(c.latex);
        EXPECT_EQ(MTMathListBuilder::mathListToString(parse(QString::fromUtf8(c.latex))), QString::fromUtf8(c.written));
    }
}

// Styled atoms with scripts: the scripts are written outside the style group, so that they
// do not take the style when read back.
TEST(MathSerialization, ScriptsLeaveTheStyleGroup) {
    // Here the 2 stands outside the braces of \mathbf in the source, so it has to come back plain.
    EXPECT_EQ(MTMathListBuilder::mathListToString(parse("\\mathbf{x}^2")), "\\mathbf{x}^{2}");
    // Here the braces cover the script as well, so the 2 carries the style itself and needs its
    // own \mathbf. The y gets a second group, because the first one was closed before the script.
    EXPECT_EQ(MTMathListBuilder::mathListToString(parse("\\mathbf{x^2 y}")), "\\mathbf{x}^{\\mathbf{2}}\\mathbf{y}");
}

// The fraction is changed step by step and written again after each change, so the order of these
// lines matters: each expectation builds on the fields set before it.
TEST(MathSerialization, AtomWriters) {
    // A width of 3 has a command of its own; 2 has none and falls back to \mkern with one decimal.
    EXPECT_EQ(latexOf(std::make_shared<MTMathSpace>(3.0)), "\\, ");
    EXPECT_EQ(latexOf(std::make_shared<MTMathSpace>(2.0)), "\\mkern2.0mu");
    EXPECT_EQ(latexOf(std::make_shared<MTMathStyle>(MTLineStyle::ScriptScript)), "\\scriptscriptstyle ");
    // Size 3 selects \bigg and the class Close adds the r, which gives \biggr.
    EXPECT_EQ(latexOf(std::make_shared<MTLargeDelimiter>(")", MTMathAtomType::Close, 3)), "\\biggr)");
    EXPECT_EQ(latexOf(std::make_shared<MTLargeDelimiter>("", MTMathAtomType::Ordinary, 1)), "\\big.");
    // The sign has to be written as \pm even when the atom is a unary operator.
    EXPECT_EQ(latexOf(MTMathAtom::atomWithType(MTMathAtomType::UnaryOperator, QString(QChar(0xB1)))), "\\pm ");
    // The text is stored without backslashes and escaped on writing; a bare percent sign would
    // start a comment when the result is read back.
    EXPECT_EQ(latexOf(std::make_shared<MTTextAtom>("50% & $x", MTTextStyle::Bold)), "\\textbf{50\\% \\& \\$x}");

    // The false argument makes a fraction without a rule, so it is not written as \frac. The
    // delimiters then pick the command: the pair [ and ] has \brack, while the mixed pair ( and ]
    // has none and needs \atopwithdelims.
    auto fraction = std::make_shared<MTFraction>(false);
    fraction->numerator = MTMathAtomFactory::mathListForCharacters("a");
    fraction->denominator = MTMathAtomFactory::mathListForCharacters("b");
    fraction->leftDelimiter = "[";
    fraction->rightDelimiter = "]";
    EXPECT_EQ(latexOf(fraction), "{a \\brack b}");
    fraction->leftDelimiter = "(";
    fraction->rightDelimiter = "]";
    EXPECT_EQ(latexOf(fraction), "{a \\atopwithdelims(] b}");
    // The override applies to both parts: numerator and denominator each get \scriptscriptstyle,
    // while the delimiters stay as they were set above.
    fraction->styleOverride = 4;
    EXPECT_EQ(latexOf(fraction), "{\\scriptscriptstyle{a} \\atopwithdelims(] \\scriptscriptstyle{b}}");

    // Goes from a delimiter name, given without its backslash, to a boundary atom and back to
    // text, so both directions of the mapping are covered.
    const auto delimiter = [](const char* name) {
        return MTMathListBuilder::delimToString(MTMathAtomFactory::boundaryAtomForDelimiterName(name));
    };
    EXPECT_EQ(delimiter("("), "(");
    EXPECT_EQ(delimiter("."), ".");
    EXPECT_EQ(delimiter("Vert"), "\\|");
    EXPECT_EQ(delimiter("lbrace"), "\\{");
    EXPECT_EQ(delimiter("backslash"), "\\\\");
    EXPECT_EQ(delimiter("uparrow"), "\\uparrow");
    // A boundary whose nucleus is not a known delimiter gives an empty string.
    EXPECT_EQ(MTMathListBuilder::delimToString(MTMathAtom::atomWithType(MTMathAtomType::Boundary, "x")), "");
}

TEST(MathSerialization, BrokenHandMadeAtomsDoNotEscape) {
    // A large delimiter whose class was changed to one the writer does not know.
    auto delimiter = std::make_shared<MTLargeDelimiter>("(", MTMathAtomType::Open, 1);
    // The class is changed only after construction, which leaves an atom that is still an
    // MTLargeDelimiter object but no longer has the type of one that opens, closes or is ordinary.
    delimiter->setType(MTMathAtomType::Variable);
    // The result has to be empty text; an exception that got out of the writer would fail the
    // test. QString() also equals an empty string that is not null.
    EXPECT_EQ(latexOf(delimiter), QString());
}

// parse → write → parse gives the same list for formulas as models write them.
TEST(MathSerialization, RoundTrips) {
    // The first parse serves as the standard for the second. A formula that the parser misreads
    // the same way both times therefore passes here; the corpus shows only what is lost or changed
    // in writing.
    const char* const corpus[] = {
        "x^2 + y^2 = z^2",
        "E = mc^2",
        "\\frac{a+b}{c-d}",
        "\\frac{\\partial f}{\\partial x}",
        "\\sqrt{x^2+1} + \\sqrt[3]{8}",
        "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
        "\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}",
        "\\oint_C \\vec{F} \\cdot d\\vec{r}",
        "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
        "\\prod_{k=1}^n k = n!",
        "\\sum\\limits_{k} a_k \\int\\nolimits_a^b f",
        "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
        "\\begin{bmatrix} 1 & 0 \\\\ 0 & 1 \\end{bmatrix}",
        "\\det\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix} = ad - bc",
        "\\begin{matrix} 1 \\\\ 2 \\end{matrix}",
        "f(x) = \\begin{cases} x & x \\ge 0 \\\\ -x & x < 0 \\end{cases}",
        "\\begin{aligned} a &= b + c \\\\ &= d \\end{aligned}",
        "\\begin{gather} a \\\\ b \\end{gather}",
        "\\begin{eqnarray} a & = & b \\end{eqnarray}",
        "\\hat{x} + \\bar{y} + \\tilde{z} + \\vec{v} + \\dot{a} + \\ddot{b} + \\widehat{AB}",
        "\\left( \\frac{1}{2} \\right)^n",
        "\\left\\{ x \\in \\mathbb{R} : x > 0 \\right\\}",
        "\\left| x \\right| \\left\\| v \\right\\|",
        "\\left\\langle u, v \\right\\rangle",
        "\\left. \\frac{df}{dx} \\right|_{x=0}",
        "\\text{if } x > 0 \\text{ then } y",
        "\\textbf{Note:} \\textit{a} \\texttt{b} \\textsf{c}",
        "\\color{#ff0000}{x + y} = \\colorbox{#0f0}{z}",
        "\\alpha + \\beta = \\gamma \\Delta \\Omega \\varepsilon \\phi \\varphi",
        "f'(x) + g''(x) + h'^2",
        "\\mathbf{v} \\cdot \\mathbf{w} = |v||w|\\cos\\theta",
        "\\mathrm{d}x \\, \\mathcal{L} \\, \\mathbb{Z}",
        "\\mathbf{x}^2 + \\mathbf{A}_{ij}",
        "\\binom{n}{k} = \\frac{n!}{k!(n-k)!}",
        "a \\over b",
        "\\overline{AB} \\underline{CD}",
        "\\overbrace{a+b}^{n} \\underbrace{c}_{m}",
        "\\overrightarrow{AB} \\overleftarrow{x}",
        "a \\stackrel{\\text{def}}{=} b \\overset{?}{=} c \\underset{x}{\\max}",
        "\\bigl( x \\bigr) \\Big[ y \\Big] \\biggl\\lceil z \\biggr\\rceil",
        "x \\leq y \\neq z \\approx w \\Rightarrow \\forall \\exists",
        "a \\pm b \\times c \\div d",
        "\\log_2 n \\ln x \\exp(x)",
        "x_{n+1} = x_n - \\frac{f(x_n)}{f'(x_n)}",
        "P(A|B) = \\frac{P(B|A)P(A)}{P(B)}",
        "a & b \\\\ c & d",
        "\\left( a \\\\ b \\right)",
        "\\{ 1, 2, 3 \\}",
        "\\quad \\qquad \\; \\> \\!",
        "\\displaystyle \\sum \\textstyle x",
        "\\cdots \\ldots \\vdots \\ddots",
        "{}^{14}C",
        "",
    };
    for (const char* latex : corpus) {
        SCOPED_TRACE(latex);
        const auto first = parse(QString::fromUtf8(latex));
        const QString written = MTMathListBuilder::mathListToString(first);
        // If the written text does not parse, parse() reports that first and returns an empty
        // list, and the comparison below then usually fails too.
        const auto second = parse(written);
        EXPECT_EQ(dump(second), dump(first)) << "written: " << written.toStdString();
    }
}

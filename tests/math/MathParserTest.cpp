/*
 * Checks the atoms and lists that the LaTeX parser builds from valid input, and that excessive
 * nesting or an internal failure ends as an error value. Most tests go through parse(), then
 * compare the list's debug text or use only<T>() to reach the fields of a single atom. The lists
 * are examined as parsed, without being finalized. Tests that expect a failure call the builder
 * directly, because parse() itself records a failure when no list comes back.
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

// A failed parse marks the test as failed but still yields an empty list, so callers can ask for
// atoms() or stringValue() without testing for null.
MTMathListPtr parse(const QString& latex) {
    MTParseError error;
    auto list = MTMathListBuilder::buildFromString(latex, &error);
    EXPECT_TRUE(list) << latex.toStdString() << ": " << error.localizedDescription.toStdString();
    return list ? list : MTMathList::make();
}

// Null means that the list is empty or that its first atom is not a T. With more than one atom the
// size check fails, yet the first atom is still returned so the test can go on.
template <typename T>
std::shared_ptr<T> only(const MTMathListPtr& list) {
    EXPECT_EQ(list->atoms().size(), 1u);
    return list->atoms().empty() ? nullptr : std::dynamic_pointer_cast<T>(list->atoms().front());
}

} // namespace

TEST(MathParser, ListsByTheirDebugText) {
    struct Case {
        const char* latex;
        const char* stringValue;
    };
    // The debug text has its own fixed order: x_1^2 comes back with the superscript first. Primes
    // are gathered into the superscript and a following ^ joins them, so x'^2 has one script,
    // whereas x^2^3 keeps two. A character the parser does not know, such as the accented e, is
    // dropped without an error.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"x^", "x^{}"},
        {"^2", "^{2}"},
        {"x^2^3", "x^{2}^{3}"},
        {"x_1^2", "x^{2}_{1}"},
        {"x''", "x^{\u2032\u2032}"},
        {"x'^2", "x^{\u20322}"},
        {"x^'", "x^{\u2032}"},
        {"\\frac12", "\\frac{1}{2}"},
        {"a+b \\over c", "\\frac{a+b}{c}"},
        {"{a \\over b}+c", "\\frac{a}{b}+c"},
        {"\\sqrt[3]{x}", "\\sqrt[3]{x}"},
        {"\\left( x \\right)", "\\inner[(]{x}[)]"},
        {"\\left\\| x \\right.", "\\inner[\u2016]{x}[]"},
        {"x \u00e9 y", "xy"},
        {"\\alpha\\to\\infty", "\u03b1\u2192\u221e"},
        {"a \\choose b", "\\atop[(][)]{a}{b}"},
        {"\\binom{n}{k}", "\\atop[(][)]{n}{k}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        EXPECT_EQ(parse(QString::fromUtf8(c.latex))->stringValue(), QString::fromUtf8(c.stringValue));
    }
}

TEST(MathParser, ScriptBases) {
    // The second ^ finds the superscript of x already taken, so the parser adds an Ordinary atom
    // with an empty nucleus to carry the 3. TeX itself would report a double superscript.
    const auto list = parse("x^2^3");
    ASSERT_EQ(list->atoms().size(), 2u);
    EXPECT_EQ(list->atoms()[1]->type(), MTMathAtomType::Ordinary);
    EXPECT_TRUE(list->atoms()[1]->nucleus().isEmpty());
    // A script after an atom that may not carry one goes on a new empty atom.
    const auto afterSpace = parse("\\quad^2");
    ASSERT_EQ(afterSpace->atoms().size(), 2u);
    EXPECT_EQ(afterSpace->atoms()[1]->type(), MTMathAtomType::Ordinary);
    // After a group, scripts attach to its last atom.
    const auto group = parse("{ab}^2");
    ASSERT_EQ(group->atoms().size(), 2u);
    EXPECT_TRUE(group->atoms()[1]->superScript());
}

TEST(MathParser, Fractions) {
    const auto cfrac = only<MTFraction>(parse("\\cfrac[r]{1}{x}"));
    ASSERT_TRUE(cfrac);
    // The alignment is 0 without the optional argument, 1 for [l] and 2 for [r].
    EXPECT_EQ(cfrac->numeratorAlignment, 2u);
    EXPECT_TRUE(cfrac->isContinuedFraction);
    EXPECT_EQ(cfrac->styleOverride, 1u);
    const auto plainCfrac = only<MTFraction>(parse("\\cfrac{1}{x}"));
    EXPECT_EQ(plainCfrac->numeratorAlignment, 0u);
    EXPECT_EQ(only<MTFraction>(parse("\\cfrac[l]{1}{x}"))->numeratorAlignment, 1u);
    // Unbraced arguments are one character each, so ab supplies both a and b. A binomial is a
    // fraction without a rule, with its parentheses held as delimiters.
    const auto tbinom = only<MTFraction>(parse("\\tbinom ab"));
    EXPECT_FALSE(tbinom->hasRule());
    EXPECT_EQ(tbinom->styleOverride, 2u);
    EXPECT_EQ(tbinom->leftDelimiter, "(");
    const auto brack = only<MTFraction>(parse("a \\brack b"));
    EXPECT_EQ(brack->leftDelimiter, "[");
    EXPECT_EQ(brack->rightDelimiter, "]");
}

TEST(MathParser, FontAndTextStyles) {
    // Here \bf styles only the next atom, unlike in TeX, where it lasts to the end of the group: x
    // gets style 2 and y stays at 0.
    const auto bf = parse("\\bf x y");
    EXPECT_EQ(bf->atoms()[0]->fontStyle(), 2u);
    EXPECT_EQ(bf->atoms()[1]->fontStyle(), 0u);
    const auto bold = parse("\\mathbf{xy}");
    for (const auto& atom : bold->atoms())
        EXPECT_EQ(atom->fontStyle(), 2u);

    struct Case {
        const char* latex;
        const char* text;
        MTTextStyle style;
    };
    // Braces inside the text only group and vanish, while escapes such as \% give the bare
    // character. Whitespace before the argument is skipped, even a newline, but inside the braces
    // it is kept. U+1D715 takes two UTF-16 units in a QString and must still be read as one
    // unbraced argument.
    const Case cases[] = {
        {"\\text{a{b}c}", "abc", MTTextStyle::Plain},   {"\\text{a\\ b}", "a b", MTTextStyle::Plain},
        {"\\text x", "x", MTTextStyle::Plain},          {"\\text\\alpha", "\u03b1", MTTextStyle::Plain},
        {"\\textbf{50\\% \\& \\$x}", "50% & $x", MTTextStyle::Bold}, {"\\texttt \\{", "{", MTTextStyle::Typewriter},
        {"\\textit{ }", " ", MTTextStyle::Italic},      {"\\text \U0001D715", "\U0001D715", MTTextStyle::Plain},
        {"\\textsf\n {x y}", "x y", MTTextStyle::SansSerif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        const auto text = only<MTTextAtom>(parse(QString::fromUtf8(c.latex)));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(text->textStyle, c.style);
        EXPECT_EQ(text->fontStyle(), 0u);
    }
}

TEST(MathParser, LimitsColorsDelimitersStacks) {
    // \limits changes the operator already in the list and adds no atom, so the scripts after it
    // still attach to the sum.
    const auto sum = parse("\\sum\\limits_0^1");
    const auto op = std::dynamic_pointer_cast<MTLargeOperator>(sum->atoms()[0]);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->limits);
    EXPECT_TRUE(op->subScript() && op->superScript());
    EXPECT_FALSE(std::dynamic_pointer_cast<MTLargeOperator>(parse("\\lim\\nolimits")->atoms()[0])->limits);

    // Three or six hex digits are accepted in either case, with a space allowed before the #, and
    // the body may be a single unbraced character.
    for (const char* color : {"\\color{#f00}{x}", "\\color{#FF0000}{x}", "\\color{ #abc}x"}) {
        SCOPED_TRACE(color);
        const auto atom = only<MTMathColor>(parse(color));
        ASSERT_TRUE(atom);
        EXPECT_EQ(atom->innerList->stringValue(), "x");
    }
    EXPECT_EQ(only<MTMathColorbox>(parse("\\colorbox{#123456}{y}"))->colorString, "#123456");

    const auto big = only<MTLargeDelimiter>(parse("\\Biggr\\rangle"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->type(), MTMathAtomType::Close);
    // \Bigg is the largest of TeX's four sizes, after \big, \Big and \bigg. The suffix chooses the
    // class: r gives Close and m gives Relation.
    EXPECT_EQ(big->delimiterSize(), 4u);
    EXPECT_EQ(big->nucleus(), QString(QChar(0x27E9)));
    EXPECT_EQ(only<MTLargeDelimiter>(parse("\\bigm|"))->type(), MTMathAtomType::Relation);

    const auto overset = only<MTMathStack>(parse("\\overset{?}{=}"));
    ASSERT_TRUE(overset);
    // \overset takes the class of its base, so = gives Relation and b gives Ordinary. \stackrel
    // and \stackbin set the class themselves, whatever the base is: \stackbin{a}{b} is a binary
    // operator although b is a letter.
    EXPECT_EQ(overset->displayClass, MTMathAtomType::Relation);
    EXPECT_EQ(overset->over->list()->stringValue(), "?");
    EXPECT_EQ(overset->innerList->stringValue(), "=");
    EXPECT_EQ(only<MTMathStack>(parse("\\overset{x}{b}"))->displayClass, MTMathAtomType::Ordinary);
    const auto underset = only<MTMathStack>(parse("\\underset{n}{\\max}"));
    EXPECT_EQ(underset->under->list()->stringValue(), "n");
    EXPECT_EQ(only<MTMathStack>(parse("\\stackrel{\\text{def}}{=}"))->displayClass, MTMathAtomType::Relation);
    EXPECT_EQ(only<MTMathStack>(parse("\\stackbin{a}{b}"))->displayClass, MTMathAtomType::BinaryOperator);
    const auto arrow = only<MTMathStack>(parse("\\overrightarrow{AB}"));
    // What stands over a base is either a parsed list, as for \overset, or a single glyph, as for
    // this arrow.
    EXPECT_EQ(arrow->over->glyph(), QString(QChar(0x2192)));
    EXPECT_EQ(arrow->innerList->stringValue(), "AB");
}

TEST(MathParser, Tables) {
    const auto matrix = only<MTMathTable>(parse("\\begin{matrix} a & b \\\\ c & d \\end{matrix}"));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->numRows(), 2u);
    EXPECT_EQ(matrix->numColumns(), 2u);

    // An & outside any environment turns what was read so far into the first cell of a table whose
    // environment name is empty.
    const auto implicit = only<MTMathTable>(parse("a & b"));
    ASSERT_TRUE(implicit);
    EXPECT_EQ(implicit->numRows(), 1u);
    EXPECT_EQ(implicit->numColumns(), 2u);
    EXPECT_TRUE(implicit->environment.isEmpty());
    const auto rows = only<MTMathTable>(parse("a \\\\ b"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->numRows(), 2u);
    EXPECT_EQ(only<MTMathTable>(parse("a \\cr b \\cr c"))->numRows(), 3u);

    const auto cases = only<MTInner>(parse("\\begin{cases} 1 & x>0 \\\\ 0 & \\text{else} \\end{cases}"));
    ASSERT_TRUE(cases);
    EXPECT_EQ(cases->leftBoundary()->nucleus(), "{");

    const auto inLeft = only<MTInner>(parse("\\left( a & b \\right)"));
    ASSERT_TRUE(inLeft);
    EXPECT_TRUE(inLeft->rightBoundary());
}

// A table opened by & or \\ inside \left ... \right ends at the \right: what follows stays
// outside the delimiters.
TEST(MathParser, ImplicitTableEndsWithItsDelimiters) {
    // The three atoms are the delimited table, the plus and d. Rows are not padded to equal width:
    // the first has two cells, the second only one.
    const auto list = parse("\\left( a & b \\\\ c \\right) + d");
    ASSERT_EQ(list->atoms().size(), 3u);
    const auto inner = std::dynamic_pointer_cast<MTInner>(list->atoms()[0]);
    ASSERT_TRUE(inner);
    const auto table = only<MTMathTable>(inner->innerList);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numRows(), 2u);
    EXPECT_EQ(table->cells[1].size(), 1u);
    EXPECT_EQ(list->atoms()[2]->nucleus(), "d");

    MTParseError error;
    // The brace opened before the table is still open at \right, so \right cannot close the pair
    // across it.
    for (const char* unclosed : {"\\left( {a & b \\right) }", "\\left| {a \\\\ b \\right) c"}) {
        SCOPED_TRACE(unclosed);
        EXPECT_FALSE(MTMathListBuilder::buildFromString(unclosed, &error));
        EXPECT_EQ(error.localizedDescription, "Missing closing brace");
    }
}

// A row break inside a one-character argument counts as a row break too; the rows it skips
// stay empty instead of being written past the end of the table.
TEST(MathParser, RowBreakInsideOneCharacterArgument) {
    const auto table = only<MTMathTable>(parse("\\begin{matrix} a^\\\\ b \\\\ c \\end{matrix}"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->numRows(), 3u);
    EXPECT_EQ(table->cells[0][0]->stringValue(), "a^{}b");
    EXPECT_TRUE(table->cells[1].empty());
    EXPECT_EQ(table->cells[2][0]->stringValue(), "c");

    const auto many = only<MTMathTable>(parse("\\begin{matrix} a^\\\\^\\\\_\\\\ & b \\\\ c \\end{matrix}"));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->numRows(), 5u);
    EXPECT_EQ(many->cells[3][0]->stringValue(), "b");
    EXPECT_EQ(many->cells[4][0]->stringValue(), "c");
}

TEST(MathParser, NestingLimit) {
    const auto nested = [](int depth) {
        return QString(depth, u'{') + u'x' + QString(depth, u'}');
    };
    // Pins the exact boundary: 149 nested groups parse and 150 do not.
    EXPECT_EQ(parse(nested(149))->stringValue(), "x");
    MTParseError error;
    EXPECT_FALSE(MTMathListBuilder::buildFromString(nested(150), &error));
    EXPECT_EQ(error.code, MTParseErrorCode::NestingTooDeep);
    EXPECT_EQ(error.localizedDescription, "LaTeX nesting too deep");

    // Every argument counts: hostile nesting of any construct ends with code 15, never a crash.
    for (const char* unit :
         {"\\frac{", "\\sqrt{", "x^{", "\\left(", "\\begin{matrix}", "\\overset{", "\\color{#fff}{"}) {
        SCOPED_TRACE(unit);
        // No unit is ever closed, so the depth error has to come before the error for the missing
        // end.
        QString deep;
        for (int i = 0; i < 5000; ++i)
            deep += QString::fromLatin1(unit);
        // Cleared so that a code left by the previous unit cannot satisfy the check below.
        error = {};
        EXPECT_FALSE(MTMathListBuilder::buildFromString(deep, &error));
        EXPECT_EQ(error.code, MTParseErrorCode::NestingTooDeep);
    }
}

TEST(MathParser, ConvenienceEntryLeavesErrorAloneOnSuccess) {
    // Success does not reset the error object, so callers must judge by the returned list and not
    // by the code. The pointer is optional, as the call without one shows.
    MTParseError error{MTParseErrorCode::MissingEnd, "untouched"};
    EXPECT_TRUE(MTMathListBuilder::buildFromString("x", &error));
    EXPECT_EQ(error.localizedDescription, "untouched");
    EXPECT_FALSE(MTMathListBuilder::buildFromString("\\foo"));
    EXPECT_EQ(MTParseError::domain(), "ParseError");
}

// Exceptions raised inside the engine end at its entry point as an error value.
TEST(MathParser, InternalFailuresBecomeErrors) {
    // A symbol that the model refuses to put in a list: only possible through addLatexSymbol.
    MTMathAtomFactory::addLatexSymbol("parserTestBoundary", MTMathAtom::atomWithType(MTMathAtomType::Boundary, "("));
    MTParseError error;
    // The inner check needs a null list, the outer one that no exception gets past the builder.
    // The caller receives only a generic message, without the cause.
    EXPECT_NO_THROW(EXPECT_FALSE(MTMathListBuilder::buildFromString("x \\parserTestBoundary", &error)));
    EXPECT_EQ(error.code, MTParseErrorCode::InternalError);
    EXPECT_EQ(error.localizedDescription, "Internal error");
}

#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"
#include "math/lib/MTMathListBuilder.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace vontel::math;

namespace {

MTMathAtomPtr ch(char c) {
    return MTMathAtomFactory::atomForCharacter(QChar(c));
}

// "b" for binary, "u" for unary, "." for anything else, one letter per atom.
std::string operatorKinds(const MTMathListPtr& list) {
    std::string kinds;
    for (const auto& atom : list->atoms()) {
        MTMathAtomType type = atom->type();
        if (const auto* stack = dynamic_cast<const MTMathStack*>(atom.get()))
            type = stack->displayClass;
        kinds += type == MTMathAtomType::BinaryOperator ? 'b' : type == MTMathAtomType::UnaryOperator ? 'u' : '.';
    }
    return kinds;
}

MTMathListPtr parse(const QString& latex) {
    MTParseError error;
    auto list = MTMathListBuilder::buildFromString(latex, &error);
    EXPECT_TRUE(list) << error.localizedDescription.toStdString();
    return list;
}

} // namespace

TEST(MathListFinalize, BinaryOperatorsBecomeUnaryByContext) {
    struct Case {
        const char* atoms;
        const char* kinds;
    };
    // The atoms are plain characters, finalized as a list.
    const Case cases[] = {
        {"a-b", ".b."},   {"-b", "u."},     {"(-b", ".u."},  {"a=-b", "..u."}, {"a,-b", "..u."},
        {"a-=b", ".u.."}, {"a+-b", ".bu."}, {"a-", ".u"},    {"a-)", ".u."},   {"a-,", ".u."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atoms);
        const auto list = MTMathAtomFactory::mathListForCharacters(c.atoms);
        EXPECT_EQ(operatorKinds(list->finalized()), c.kinds);
        for (const auto& atom : list->atoms()) {
            EXPECT_NE(atom->type(), MTMathAtomType::UnaryOperator);
            EXPECT_EQ(atom->indexRange(), MTRange{});
        }
    }
    auto sum = MTMathList::mathListWithAtoms({MTMathAtomFactory::atomForLatexSymbolName("sum"), ch('-'), ch('x')});
    EXPECT_EQ(operatorKinds(sum->finalized()), ".u.");
}

// Style changes and spaces are not atoms to their neighbours, as in TeX: a minus that opens a
// matrix cell (which starts with a style change) is a sign, not a binary operator.
TEST(MathListFinalize, StylesAndSpacesDoNotMakeAnOperatorBinary) {
    struct Case {
        const char* latex;
        const char* kinds;
    };
    const Case cases[] = {
        {"\\textstyle -x", ".u."},
        {"\\,-x", ".u."},
        {"a=\\;-b", "...u."},
        {"a\\,-b", "..b."},
        {"a\\textstyle-b", "..b."},
        {"a-\\,=b", ".u..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        EXPECT_EQ(operatorKinds(parse(QString::fromUtf8(c.latex))->finalized()), c.kinds);
    }
    // The cells that hold a sign: pmatrix's first and last, cases' first column.
    for (const char* latex : {"\\begin{pmatrix} -1 & 0 \\\\ 0 & -1 \\end{pmatrix}",
                              "\\begin{cases} -x & a \\\\ 0 & b \\end{cases}"}) {
        SCOPED_TRACE(latex);
        const auto finalized = parse(QString::fromUtf8(latex))->finalized();
        ASSERT_EQ(finalized->atoms().size(), 1u);
        const auto* inner = dynamic_cast<const MTInner*>(finalized->atoms()[0].get());
        ASSERT_TRUE(inner);
        const auto* table = dynamic_cast<const MTMathTable*>(inner->innerList->atoms().back().get());
        ASSERT_TRUE(table);
        EXPECT_EQ(operatorKinds(table->cells[0][0]), ".u.");
        if (table->cells[1][1]->atoms().size() == 3) {
            EXPECT_EQ(operatorKinds(table->cells[1][1]), ".u.");
        }
    }
    // Numbers still fuse only when they stand next to each other.
    EXPECT_EQ(parse(QStringLiteral("1\\,2"))->finalized()->atoms().size(), 3u);
}

TEST(MathListFinalize, NumbersFuseWithRanges) {
    const auto list = MTMathAtomFactory::mathListForCharacters("123x");
    const auto finalized = list->finalized();
    ASSERT_EQ(finalized->atoms().size(), 2u);
    const auto& number = finalized->atoms()[0];
    EXPECT_EQ(number->nucleus(), "123");
    EXPECT_EQ(number->indexRange(), (MTRange{0, 3}));
    ASSERT_EQ(number->fusedAtoms().size(), 3u);
    EXPECT_EQ(number->fusedAtoms()[0]->nucleus(), "1");
    EXPECT_EQ(number->fusedAtoms()[2]->nucleus(), "3");
    EXPECT_EQ(finalized->atoms()[1]->indexRange(), (MTRange{3, 1}));
    EXPECT_EQ(list->atoms().size(), 4u);
    EXPECT_TRUE(number->copy()->fusedAtoms().empty());

    const auto decimal = MTMathAtomFactory::mathListForCharacters("3.14")->finalized();
    ASSERT_EQ(decimal->atoms().size(), 1u);
    EXPECT_EQ(decimal->atoms()[0]->nucleus(), "3.14");
}

TEST(MathListFinalize, ScriptsStopOrEndFusing) {
    // 1^2 3: the script ends the run.
    const auto scriptedFirst = parse("1^23");
    EXPECT_EQ(scriptedFirst->finalized()->atoms().size(), 2u);
    // 1 2^3: the fused number carries the script of its last digit.
    const auto scriptedLast = parse("12^3")->finalized();
    ASSERT_EQ(scriptedLast->atoms().size(), 1u);
    EXPECT_EQ(scriptedLast->atoms()[0]->nucleus(), "12");
    ASSERT_TRUE(scriptedLast->atoms()[0]->superScript());
    EXPECT_EQ(scriptedLast->atoms()[0]->superScript()->stringValue(), "3");
}

TEST(MathListFinalize, AssignedRangesAreKept) {
    const auto list = MTMathAtomFactory::mathListForCharacters("ab");
    list->atoms()[0]->setIndexRange({5, 2});
    const auto finalized = list->finalized();
    EXPECT_EQ(finalized->atoms()[0]->indexRange(), (MTRange{5, 2}));
    EXPECT_EQ(finalized->atoms()[1]->indexRange(), (MTRange{7, 1}));
}

TEST(MathListFinalize, NestedListsAreFinalized) {
    const auto list = parse("\\frac{-1}{x-}^{12}");
    const auto finalized = list->finalized();
    const auto fraction = std::dynamic_pointer_cast<MTFraction>(finalized->atoms()[0]);
    ASSERT_TRUE(fraction);
    EXPECT_EQ(operatorKinds(fraction->numerator), "u.");
    EXPECT_EQ(operatorKinds(fraction->denominator), ".u");
    EXPECT_EQ(fraction->superScript()->atoms().size(), 1u);
    // The source keeps its atoms.
    const auto source = std::dynamic_pointer_cast<MTFraction>(list->atoms()[0]);
    EXPECT_EQ(source->numerator->atoms()[0]->type(), MTMathAtomType::BinaryOperator);
    EXPECT_EQ(source->superScript()->atoms().size(), 2u);
}

// The finalized copy is laid out while the label keeps the parsed list: they share no atom.
TEST(MathListFinalize, InnerBoundariesAreCopied) {
    const auto list = parse("\\left( x \\right)");
    const auto source = std::dynamic_pointer_cast<MTInner>(list->atoms()[0]);
    const auto finalized = std::dynamic_pointer_cast<MTInner>(list->finalized()->atoms()[0]);
    ASSERT_TRUE(source && finalized);
    EXPECT_NE(finalized->leftBoundary().get(), source->leftBoundary().get());
    EXPECT_NE(finalized->rightBoundary().get(), source->rightBoundary().get());
    EXPECT_EQ(finalized->leftBoundary()->nucleus(), "(");
    EXPECT_EQ(finalized->rightBoundary()->nucleus(), ")");
}

// A stack is spaced by its display class, so it takes part in the binary-operator rules as
// that class: no binary operator may end up next to a relation-like stack.
TEST(MathListFinalize, StacksTakePartByTheirDisplayClass) {
    struct Case {
        const char* latex;
        const char* kinds;
    };
    const Case cases[] = {
        {"f(x) \\stackrel{\\text{def}}{=} -x", ".....u."},
        {"a+\\stackrel{x}{=}b", ".u.."},
        {"a \\overset{?}{=} -b", "..u."},
        {"\\stackbin{*}{+} x", "u."},
        {"a \\stackbin{*}{+} b", ".b."},
        {"a \\overset{!}{+} b", ".b."},
        {"a + \\overbrace{x} - b", ".b.b."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        EXPECT_EQ(operatorKinds(parse(c.latex)->finalized()), c.kinds);
    }
}

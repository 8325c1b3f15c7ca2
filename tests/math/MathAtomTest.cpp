/*
 * Exercises the atom classes and the atom list directly: construction, the checks that raise
 * MTException, list editing, debug strings, deep copies, table growth and code point counting.
 * Failures are observed through raised(), which turns an exception into a pair of strings, so the
 * tests can compare names and messages exactly. Calls made outside raised() are expected not to
 * throw, and an exception there fails the test.
 */
#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vontel::math;

namespace {

// Runs f and answers the exception's name and reason ("" when nothing is thrown).
std::pair<QString, QString> raised(const std::function<void()>& f) {
    // Only MTException is turned into a result. Any other exception passes through and fails the
    // calling test.
    try {
        f();
    } catch (const MTException& e) {
        return {e.name(), e.reason()};
    }
    return {};
}

MTMathAtomPtr atom(MTMathAtomType type, const QString& nucleus = {}) {
    return MTMathAtom::atomWithType(type, nucleus);
}

} // namespace

TEST(MathAtom, TypeNamesAndUnknownValues) {
    EXPECT_EQ(typeToText(MTMathAtomType::LargeOperator), "Large Operator");
    EXPECT_EQ(typeToText(MTMathAtomType::BinaryOperator), "Binary Operator");
    EXPECT_EQ(typeToText(MTMathAtomType::Colorbox), "Colorbox");
    EXPECT_EQ(typeToText(MTMathAtomType::Table), "Table");
    // A value outside the enum is named "Ordinary" and raises nothing, so this text cannot be used
    // to detect a bad type.
    EXPECT_EQ(typeToText(static_cast<MTMathAtomType>(77)), "Ordinary");
}

TEST(MathAtom, AtomWithTypeMakesTheRightClass) {
    // The type alone leaves no way to state the flag, so an operator made this way starts with
    // limits on. In the same way a fraction starts with a rule and a space with width 0.
    EXPECT_TRUE(std::dynamic_pointer_cast<MTLargeOperator>(atom(MTMathAtomType::LargeOperator, "lim"))->limits);
    EXPECT_TRUE(std::dynamic_pointer_cast<MTFraction>(atom(MTMathAtomType::Fraction))->hasRule());
    EXPECT_TRUE(std::dynamic_pointer_cast<MTRadical>(atom(MTMathAtomType::Radical)));
    // The nucleus passed in is ignored for placeholders: "x" goes in and the box U+25A1 comes out.
    EXPECT_EQ(atom(MTMathAtomType::Placeholder, "x")->nucleus(), QString(QChar(0x25A1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<MTMathStack>(atom(MTMathAtomType::Stack)));
    EXPECT_EQ(std::dynamic_pointer_cast<MTMathSpace>(atom(MTMathAtomType::Space))->space(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<MTTextAtom>(atom(MTMathAtomType::Text, "hi"))->text(), "hi");
    // Style and Table made this way are plain atoms.
    EXPECT_FALSE(std::dynamic_pointer_cast<MTMathStyle>(atom(MTMathAtomType::Style)));
    EXPECT_FALSE(std::dynamic_pointer_cast<MTMathTable>(atom(MTMathAtomType::Table)));
    // The type is kept even though the class is the plain one, so code that sees type Table must
    // still check the cast before it uses table members.
    EXPECT_EQ(atom(MTMathAtomType::Table)->type(), MTMathAtomType::Table);
}

TEST(MathAtom, SubclassesRefuseForeignTypes) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // Each constructor is given a type that belongs to another class. The messages are compared
    // word for word, including the spelling "MTOverline", which differs from the class name
    // MTOverLine.
    const Case cases[] = {
        {"fraction", [] { MTFraction(MTMathAtomType::Radical, {}); },
         "[MTFraction initWithType:value:] cannot be called. Use [MTFraction init] instead."},
        {"large operator", [] { MTLargeOperator(MTMathAtomType::Ordinary, {}); },
         "[MTLargeOperator initWithType:value:] cannot be called. Use [MTLargeOperator initWithValue:limits:] "
         "instead."},
        {"overline", [] { MTOverLine(MTMathAtomType::Underline, {}); },
         "[MTOverline initWithType:value:] cannot be called. Use [MTOverline init] instead."},
        {"large delimiter", [] { MTLargeDelimiter(MTMathAtomType::BinaryOperator, "("); },
         "[MTLargeDelimiter initWithType:value:] cannot be called. Use [MTLargeDelimiter "
         "initWithDelimiterNucleus:mathClass:size:] instead."},
        {"text", [] { MTTextAtom(MTMathAtomType::Ordinary, "x"); },
         "[MTTextAtom initWithType:value:] cannot be called. Use [MTTextAtom initWithText:style:] instead."},
        {"table", [] { MTMathTable(MTMathAtomType::Inner, {}); },
         "[MTMathTable initWithType:value:] cannot be called. Use [MTMathTable init] instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [name, reason] = raised(c.make);
        EXPECT_EQ(name, "InvalidMethod");
        EXPECT_EQ(reason, c.reason);
    }
    // Several types are legal for a large delimiter, so this constructor accepts Open. Without a
    // size argument the size is 1.
    const MTLargeDelimiter open(MTMathAtomType::Open, "(");
    EXPECT_EQ(open.type(), MTMathAtomType::Open);
    EXPECT_EQ(open.delimiterSize(), 1u);
}

TEST(MathAtom, ScriptsOnlyWhereAllowed) {
    const auto list = MTMathList::make();
    for (auto type : {MTMathAtomType::Space, MTMathAtomType::Style, MTMathAtomType::Color, MTMathAtomType::Colorbox,
                      MTMathAtomType::Table, MTMathAtomType::Boundary}) {
        SCOPED_TRACE(typeToText(type).toStdString());
        // A fresh atom for each type, so a script left over from one type cannot hide a failure in
        // the next.
        const auto a = atom(type);
        EXPECT_EQ(raised([&] { a->setSuperScript(list); }),
                  std::pair(QStringLiteral("Error"), "Superscripts not allowed for atom of type " + typeToText(type)));
        EXPECT_EQ(raised([&] { a->setSubScript(list); }).second,
                  "Subscripts not allowed for atom of type " + typeToText(type));
        // The refused call must leave the atom unchanged. Clearing with null is allowed even for
        // these types, which is why the next call is not wrapped in raised().
        EXPECT_FALSE(a->superScript());
        a->setSuperScript(nullptr);
    }
    const auto x = atom(MTMathAtomType::Variable, "x");
    x->setSubScript(list);
    // Compares pointers, so the atom has to hold the very list it was given and not a copy of it.
    EXPECT_EQ(x->subScript(), list);
}

TEST(MathAtom, ListChecksBoundaries) {
    const auto list = MTMathList::make();
    const auto boundary = atom(MTMathAtomType::Boundary, "(");
    EXPECT_EQ(raised([&] { list->addAtom(boundary); }),
              std::pair(QStringLiteral("Error"), QStringLiteral("Cannot add atom of type Boundary in a mathlist")));
    EXPECT_EQ(raised([&] { list->insertAtom(boundary, 0); }).first, "Error");
    // Both refused calls must leave the list empty, so the check has to come before the atom is
    // stored.
    EXPECT_TRUE(list->atoms().empty());
    // Unchecked paths accept it; finalizing then refuses the list.
    const auto unchecked = MTMathList::mathListWithAtomsArray({boundary});
    list->append(*unchecked);
    EXPECT_EQ(list->atoms().size(), 1u);
    EXPECT_EQ(raised([&] { list->finalized(); }).second, "Cannot add atom of type Boundary in a mathlist");

    const auto inner = std::make_shared<MTInner>();
    // The rule for an inner atom is the reverse of the rule for a list: its left boundary has to
    // be of type Boundary, and an Open atom with the same "(" is refused.
    EXPECT_EQ(raised([&] { inner->setLeftBoundary(atom(MTMathAtomType::Open, "(")); }).second,
              "Left boundary must be of type kMTMathAtomBoundary");
    inner->setLeftBoundary(boundary);
    EXPECT_EQ(inner->leftBoundary(), boundary);
}

TEST(MathAtom, ListEditing) {
    const auto list =
        MTMathList::mathListWithAtoms({atom(MTMathAtomType::Variable, "a"), atom(MTMathAtomType::Variable, "b"),
                                       atom(MTMathAtomType::Variable, "c")});
    // Starting from "abc", the number goes in before index 1 and gives "a1bc". The range {1, 2} is
    // a start and a length, so it removes "1" and "b" and leaves "ac".
    list->insertAtom(atom(MTMathAtomType::Number, "1"), 1);
    EXPECT_EQ(list->stringValue(), "a1bc");
    list->removeAtomsInRange({1, 2});
    EXPECT_EQ(list->stringValue(), "ac");
    list->removeAtomAtIndex(0);
    list->removeLastAtom();
    // The list is already empty here: index 0 removed "a" and the call before this one removed
    // "c". Removing the last atom of an empty list does nothing, while removing by index from it
    // raises an assertion.
    list->removeLastAtom();
    EXPECT_TRUE(list->atoms().empty());
    EXPECT_EQ(raised([&] { list->removeAtomAtIndex(0); }).first, kMTAssertionException);
}

TEST(MathAtom, DebugTexts) {
    const auto x = atom(MTMathAtomType::Variable, "x");
    x->setSuperScript(MTMathList::mathListWithAtoms({atom(MTMathAtomType::Number, "2")}));
    x->setSubScript(MTMathList::mathListWithAtoms({atom(MTMathAtomType::Variable, "i")}));
    // The superscript is printed before the subscript, whichever was set first. description() puts
    // the type name in front of the same text.
    EXPECT_EQ(x->stringValue(), "x^{2}_{i}");
    EXPECT_EQ(x->description(), "Variable: x^{2}_{i}");

    const auto fraction = MTMathAtomFactory::fractionWithNumeratorStr("1", "2");
    EXPECT_EQ(fraction->stringValue(), "\\frac{1}{2}");
    // A fraction without a rule prints as "\atop" instead of "\frac". Its delimiters follow in
    // square brackets, and the empty lists still print their braces.
    MTFraction binom(false);
    binom.leftDelimiter = "(";
    binom.rightDelimiter = ")";
    binom.numerator = MTMathList::make();
    binom.denominator = MTMathList::make();
    EXPECT_EQ(binom.stringValue(), "\\atop[(][)]{}{}");
    EXPECT_EQ(MTMathAtomFactory::placeholderRadical()->stringValue(), QString("\\sqrt[□]{□}"));

    MTMathColor color;
    color.colorString = "#f00";
    color.innerList = MTMathList::mathListWithAtoms({atom(MTMathAtomType::Variable, "y")});
    EXPECT_EQ(color.stringValue(), "\\color{#f00}{y}");
}

TEST(MathAtom, CopiesAreDeep) {
    const auto fraction = MTMathAtomFactory::fractionWithNumeratorStr("1", "2");
    const auto fractionCopy = std::dynamic_pointer_cast<MTFraction>(fraction->copy());
    ASSERT_TRUE(fractionCopy);
    // Each part of this test follows one pattern: copy, change the copy, then look at the
    // original. If the copy shared its numerator, the original would now hold two atoms instead of
    // one.
    fractionCopy->numerator->addAtom(atom(MTMathAtomType::Number, "3"));
    EXPECT_EQ(fraction->numerator->atoms().size(), 1u);
    EXPECT_TRUE(fractionCopy->hasRule());

    MTMathTable table;
    table.setCell(MTMathList::mathListWithAtoms({atom(MTMathAtomType::Variable, "a")}), 0, 0);
    table.setAlignment(MTColumnAlignment::Right, 0);
    // The copy is made through copy() and cast back, which works only if the copy has the table
    // class. The cell lists must be duplicated and the alignment carried over.
    const auto tableCopy = std::dynamic_pointer_cast<MTMathTable>(table.copy());
    tableCopy->cells[0][0]->addAtom(atom(MTMathAtomType::Variable, "b"));
    EXPECT_EQ(table.cells[0][0]->atoms().size(), 1u);
    EXPECT_EQ(tableCopy->getAlignmentForColumn(0), MTColumnAlignment::Right);

    MTMathStack stack;
    stack.over =
        MTMathStackConstruction::mathListWithList(MTMathList::mathListWithAtoms({atom(MTMathAtomType::Variable, "o")}));
    stack.innerList = MTMathList::make();
    stack.displayClass = MTMathAtomType::Relation;
    const auto stackCopy = std::dynamic_pointer_cast<MTMathStack>(stack.copy());
    // The list sits one level deeper, inside the construction above the base, so copying only the
    // construction would still share it.
    stackCopy->over->list()->addAtom(atom(MTMathAtomType::Variable, "p"));
    EXPECT_EQ(stack.over->list()->atoms().size(), 1u);
    EXPECT_EQ(stackCopy->displayClass, MTMathAtomType::Relation);

    const MTLargeDelimiter delimiter("(", MTMathAtomType::Open, 3);
    const auto delimiterCopy = std::dynamic_pointer_cast<MTLargeDelimiter>(delimiter.copy());
    ASSERT_TRUE(delimiterCopy);
    EXPECT_EQ(delimiterCopy->delimiterSize(), 3u);
}

TEST(MathAtom, LargeDelimiterAndTextChecks) {
    EXPECT_EQ(raised([] { MTLargeDelimiter("(", MTMathAtomType::Variable, 1); }).second,
              "Large delimiter math class must be Ordinary, Open, Close, or Relation");
    // 5 is the first size above the allowed range of 1 to 4. The class in this call is valid, so
    // only the size can be the cause.
    EXPECT_EQ(raised([] { MTLargeDelimiter("(", MTMathAtomType::Open, 5); }).second,
              QString("Large delimiter size must be in the range 1…4"));
    EXPECT_EQ(raised([] { MTTextAtom("x", static_cast<MTTextStyle>(5)); }).second,
              "Invalid parameter not satisfying: style <= kMTTextStyleTypewriter");
    MTTextAtom text("a", MTTextStyle::Bold);
    // text() has to follow a later change of the nucleus and not keep the string given at
    // construction.
    text.setNucleus("b");
    EXPECT_EQ(text.text(), "b");
    EXPECT_EQ(MTTextAtom::latexEscapableCharacterSet(), "\\{}_^%&#$");
}

TEST(MathAtom, TableGrowsAndAligns) {
    MTMathTable table;
    // Asking for a column the table does not have gives the default, Center, and does not fail.
    EXPECT_EQ(table.getAlignmentForColumn(4), MTColumnAlignment::Center);
    // Indexes are row 2, column 1, so the table grows to three rows. Only the addressed row is
    // filled up to that column: row 0 stays empty, and the column count of 2 comes from the
    // longest row.
    table.setCell(MTMathList::make(), 2, 1);
    EXPECT_EQ(table.numRows(), 3u);
    EXPECT_EQ(table.numColumns(), 2u);
    EXPECT_TRUE(table.cells[0].empty());
    EXPECT_EQ(table.cells[2].size(), 2u);
    // Alignments grow on their own, past the two columns that have cells. Columns 0 to 2 are
    // padded with Center, so index 3 can hold Right.
    table.setAlignment(MTColumnAlignment::Right, 3);
    EXPECT_EQ(table.alignments, (std::vector{MTColumnAlignment::Center, MTColumnAlignment::Center,
                                             MTColumnAlignment::Center, MTColumnAlignment::Right}));
}

TEST(MathAtom, UnicodeLengthCountsScalars) {
    EXPECT_EQ(unicodeLength("x"), 1);
    const QString partial = QString::fromUcs4(U"\U0001D715", 1);
    // U+1D715 lies beyond the 16-bit range, so QString stores it as a surrogate pair of two units.
    // unicodeLength counts that pair as one character.
    EXPECT_EQ(partial.size(), 2);
    EXPECT_EQ(unicodeLength(partial), 1);
}

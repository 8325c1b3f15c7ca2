/*
 * Pins the factory's lookup tables and the functions that read them in both directions, from a
 * LaTeX name or a character to an atom and from an atom back to a name. Lookups that find nothing
 * are covered too: atoms come back null, names come back empty and style numbers come back as
 * kNotFound. The symbol table is shared within the process, and AddedSymbolsGetReverseNames adds
 * three entries to it, so TableSizes with its fixed count of 344 has to run before that test.
 */
#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <map>

using namespace vontel::math;

namespace {

QString cp(char32_t codePoint) {
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

TEST(MathAtomFactory, TableSizes) {
    EXPECT_EQ(MTMathAtomFactory::supportedLatexSymbols().size(), 344);
    EXPECT_EQ(MTMathAtomFactory::supportedLatexSymbolNames().size(), 344);
    EXPECT_EQ(MTMathAtomFactory::aliases().size(), 26);
    EXPECT_EQ(MTMathAtomFactory::accents().size(), 12);
    EXPECT_EQ(MTMathAtomFactory::delimiters().size(), 32);
    EXPECT_EQ(MTMathAtomFactory::fontStyles().size(), 16);
    EXPECT_EQ(MTMathAtomFactory::textStyles().size(), 6);
    EXPECT_EQ(MTMathAtomFactory::stackCommands().size(), 12);

    // Totals alone would miss a symbol filed under the wrong type, so the atoms are also counted
    // per type.
    std::map<MTMathAtomType, int> byType;
    int operatorsWithLimits = 0;
    for (const auto& atom : MTMathAtomFactory::supportedLatexSymbols()) {
        ++byType[atom->type()];
        // The cast is null for atoms of other classes. For an operator, the flag adds 1 when
        // limits is set and 0 when it is not.
        if (const auto* op = dynamic_cast<const MTLargeOperator*>(atom.get()))
            operatorsWithLimits += op->limits;
    }
    // These counts add up to the 344 symbols above, so a new symbol means changing its type's
    // count here as well as the totals. The maps are compared whole, so a symbol of a type not
    // listed here also fails the test.
    const std::map<MTMathAtomType, int> expected = {
        {MTMathAtomType::Variable, 42},     {MTMathAtomType::Open, 5},          {MTMathAtomType::Close, 5},
        {MTMathAtomType::Relation, 137},    {MTMathAtomType::Ordinary, 53},     {MTMathAtomType::BinaryOperator, 37},
        {MTMathAtomType::Punctuation, 2},   {MTMathAtomType::LargeOperator, 53}, {MTMathAtomType::Space, 6},
        {MTMathAtomType::Style, 4},
    };
    EXPECT_EQ(byType, expected);
    EXPECT_EQ(operatorsWithLimits, 22);
    // Every alias points at a symbol.
    for (auto it = MTMathAtomFactory::aliases().begin(); it != MTMathAtomFactory::aliases().end(); ++it)
        EXPECT_TRUE(MTMathAtomFactory::supportedLatexSymbols().contains(it.value())) << it.key().toStdString();
}

TEST(MathAtomFactory, SymbolLookups) {
    struct Case {
        const char* name;
        MTMathAtomType type;
        QString nucleus;
    };
    // Several entries are easy to mix up: "|" and "Vert" both give the double bar U+2016 while
    // "vert" gives the plain bar, and "phi" and "varphi" map to different code points. The name
    // "colon" gives a punctuation ":", unlike the character ':' in PlainCharacters, which gives a
    // relation.
    const Case cases[] = {
        {"le", MTMathAtomType::Relation, cp(0x2264)},        {"Vert", MTMathAtomType::Ordinary, cp(0x2016)},
        {"|", MTMathAtomType::Ordinary, cp(0x2016)},         {"vert", MTMathAtomType::Ordinary, "|"},
        {"lbrace", MTMathAtomType::Open, "{"},               {"colon", MTMathAtomType::Punctuation, ":"},
        {"phi", MTMathAtomType::Variable, cp(0x03D5)},       {"varphi", MTMathAtomType::Variable, cp(0x03C6)},
        {"epsilon", MTMathAtomType::Variable, cp(0x03F5)},   {"partial", MTMathAtomType::Ordinary, cp(0x1D715)},
        {"times", MTMathAtomType::BinaryOperator, cp(0xD7)}, {"iff", MTMathAtomType::Relation, cp(0x27FA)},
        {"perp", MTMathAtomType::Relation, cp(0x27C2)},      {" ", MTMathAtomType::Ordinary, " "},
        {"cdotp", MTMathAtomType::Punctuation, cp(0xB7)},    {"triangleq", MTMathAtomType::Relation, cp(0x225C)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto atom = MTMathAtomFactory::atomForLatexSymbolName(c.name);
        ASSERT_TRUE(atom);
        EXPECT_EQ(atom->type(), c.type);
        EXPECT_EQ(atom->nucleus(), c.nucleus);
    }
    // An unknown name gives a null atom and does not throw, so callers have to test the result.
    EXPECT_FALSE(MTMathAtomFactory::atomForLatexSymbolName("foo"));

    const auto limsup = std::dynamic_pointer_cast<MTLargeOperator>(MTMathAtomFactory::atomForLatexSymbolName("limsup"));
    ASSERT_TRUE(limsup);
    EXPECT_TRUE(limsup->limits);
    EXPECT_EQ(limsup->nucleus(), "lim sup");
    // Having the large operator class does not imply limits: "sin" and "int" are both large
    // operators with the flag off, while "limsup" has it on.
    EXPECT_FALSE(std::dynamic_pointer_cast<MTLargeOperator>(MTMathAtomFactory::atomForLatexSymbolName("sin"))->limits);
    EXPECT_FALSE(std::dynamic_pointer_cast<MTLargeOperator>(MTMathAtomFactory::atomForLatexSymbolName("int"))->limits);
    // Widths are in TeX math units, 18 to the quad. A space can be negative: "!" pulls its
    // neighbours 3 units closer.
    EXPECT_EQ(std::dynamic_pointer_cast<MTMathSpace>(MTMathAtomFactory::atomForLatexSymbolName("quad"))->space(), 18);
    EXPECT_EQ(std::dynamic_pointer_cast<MTMathSpace>(MTMathAtomFactory::atomForLatexSymbolName("!"))->space(), -3);
    EXPECT_EQ(std::dynamic_pointer_cast<MTMathStyle>(MTMathAtomFactory::atomForLatexSymbolName("textstyle"))->style(),
              MTLineStyle::Text);

    // Copies, never the table's own atom.
    const auto first = MTMathAtomFactory::atomForLatexSymbolName("alpha");
    first->setNucleus("changed");
    EXPECT_EQ(MTMathAtomFactory::atomForLatexSymbolName("alpha")->nucleus(), cp(0x03B1));
}

TEST(MathAtomFactory, PlainCharacters) {
    struct Case {
        char ch;
        MTMathAtomType type;
        QString nucleus;
    };
    // Most characters keep themselves as nucleus, but '-' becomes the minus sign U+2212 and ':'
    // becomes the ratio sign U+2236. '.' is typed as a number like the digits, and '!' and '?'
    // count as closing atoms.
    const Case cases[] = {
        {'(', MTMathAtomType::Open, "("},           {'!', MTMathAtomType::Close, "!"},
        {'?', MTMathAtomType::Close, "?"},          {':', MTMathAtomType::Relation, cp(0x2236)},
        {'-', MTMathAtomType::BinaryOperator, cp(0x2212)}, {'*', MTMathAtomType::BinaryOperator, "*"},
        {'.', MTMathAtomType::Number, "."},         {'7', MTMathAtomType::Number, "7"},
        {'|', MTMathAtomType::Ordinary, "|"},       {'/', MTMathAtomType::Ordinary, "/"},
        {'`', MTMathAtomType::Ordinary, "`"},       {';', MTMathAtomType::Punctuation, ";"},
        {'Z', MTMathAtomType::Variable, "Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        const auto atom = MTMathAtomFactory::atomForCharacter(QChar(c.ch));
        ASSERT_TRUE(atom);
        EXPECT_EQ(atom->type(), c.type);
        EXPECT_EQ(atom->nucleus(), c.nucleus);
    }
    // These give no atom: the space, characters with a special role in LaTeX such as '^' and '{',
    // the apostrophe, the delete character and the non-ASCII U+00E9. The code is printed as a
    // number on failure because some of them are invisible.
    for (char16_t none : {u' ', u'$', u'\'', u'^', u'_', u'{', u'}', u'~', u'\\', u'#', u'%', u'&', u'\x7f', u'\xe9'})
        EXPECT_FALSE(MTMathAtomFactory::atomForCharacter(QChar(none))) << int(none);
    // The spaces have no atom of their own, so they leave no trace in the list: five characters
    // in, three atoms' text out.
    EXPECT_EQ(MTMathAtomFactory::mathListForCharacters("x + 1")->stringValue(), "x+1");
}

TEST(MathAtomFactory, ReverseNamesPreferShortThenSorted) {
    auto atom = [](MTMathAtomType type, const QString& nucleus) { return MTMathAtom::atomWithType(type, nucleus); };
    // The name is found although the atom is a UnaryOperator, a type with no entries in the symbol
    // table, as the counts in TableSizes show. A lookup by exact type alone would return nothing
    // here.
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::UnaryOperator, cp(0xB1))), "pm");
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Variable, cp(0x3B1))), "alpha");
    // "Vert" names the same atom, and the shorter "|" wins. In the same way "{" wins over "lbrace"
    // on the next line.
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Ordinary, cp(0x2016))), "|");
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Open, "{")), "{");
    // QString() compares equal to any empty string, so these checks do not tell a null result from
    // an empty one.
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Number, "1")), QString());
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Ordinary, {})), QString());
    // A character named for one type only has no name as another.
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom(MTMathAtomType::Relation, cp(0x3B1))), QString());

    // The reverse lookup does not remember which name made the accent. "widehat" and "hat" share
    // one accent, and the shorter name comes back.
    EXPECT_EQ(MTMathAtomFactory::accentName(*MTMathAtomFactory::accentWithName("widehat")), "hat");
    EXPECT_EQ(MTMathAtomFactory::accentName(*MTMathAtomFactory::accentWithName("widetilde")), "tilde");
    EXPECT_FALSE(MTMathAtomFactory::accentWithName("foo"));

    // Makes the round trip from a name to a boundary atom and back to the preferred name. It
    // dereferences the atom without a check, so it takes known delimiter names only; the unknown
    // "x" is tested separately below.
    const auto delimiterName = [](const char* name) {
        return MTMathAtomFactory::delimiterNameForBoundaryAtom(*MTMathAtomFactory::boundaryAtomForDelimiterName(name));
    };
    EXPECT_EQ(delimiterName("langle"), "<");
    EXPECT_EQ(delimiterName("rangle"), ">");
    EXPECT_EQ(delimiterName("Vert"), "||");
    EXPECT_EQ(delimiterName("vert"), "|");
    EXPECT_EQ(delimiterName("lbrace"), "{");
    EXPECT_EQ(delimiterName("backslash"), "\\");
    EXPECT_EQ(delimiterName("."), ".");
    // The same character that "langle" stands for has no delimiter name here, because the atom's
    // type is Open and not Boundary.
    EXPECT_EQ(MTMathAtomFactory::delimiterNameForBoundaryAtom(*atom(MTMathAtomType::Open, cp(0x27E8))), QString());
    EXPECT_FALSE(MTMathAtomFactory::boundaryAtomForDelimiterName("x"));
}

TEST(MathAtomFactory, AddedSymbolsGetReverseNames) {
    const auto atom = MTMathAtom::atomWithType(MTMathAtomType::Ordinary, cp(0x2603));
    const auto before = MTMathAtomFactory::supportedLatexSymbols().size();
    // The order of the three calls matters to the test. "snow" is shorter than "snowman" and must
    // replace it as the reverse name, while the later "zzzzzzzz" is longer and must not replace
    // "snow". The other names still work for forward lookup.
    MTMathAtomFactory::addLatexSymbol("snowman", atom);
    MTMathAtomFactory::addLatexSymbol("snow", atom);
    MTMathAtomFactory::addLatexSymbol("zzzzzzzz", atom);
    EXPECT_EQ(MTMathAtomFactory::latexSymbolNameForAtom(*atom), "snow");
    EXPECT_EQ(MTMathAtomFactory::atomForLatexSymbolName("snowman")->nucleus(), cp(0x2603));
    EXPECT_EQ(MTMathAtomFactory::supportedLatexSymbols().size(), before + 3);
}

TEST(MathAtomFactory, Styles) {
    // Two names may share one style number, so the way back has to choose: 9 is reached from both
    // "bm" and "mathbfit" but is always written as "bm".
    EXPECT_EQ(MTMathAtomFactory::fontStyleWithName("bm"), 9u);
    EXPECT_EQ(MTMathAtomFactory::fontStyleWithName("mathbfit"), 9u);
    EXPECT_EQ(MTMathAtomFactory::fontStyleWithName("cal"), 3u);
    EXPECT_EQ(MTMathAtomFactory::fontStyleWithName("mathscr"), MTMathAtomFactory::kNotFound);
    EXPECT_EQ(MTMathAtomFactory::fontNameForStyle(9), "bm");
    EXPECT_EQ(MTMathAtomFactory::fontNameForStyle(1), "mathrm");
    EXPECT_EQ(MTMathAtomFactory::fontNameForStyle(0), "mathnormal");
    // A number may also fall back to the default name: 12 gives the same "mathnormal" as 0 and
    // raises nothing.
    EXPECT_EQ(MTMathAtomFactory::fontNameForStyle(12), "mathnormal");
    EXPECT_EQ(MTMathAtomFactory::textStyleWithName("textrm"), 0u);
    EXPECT_EQ(MTMathAtomFactory::textStyleWithName("texttt"), 4u);
    EXPECT_EQ(MTMathAtomFactory::textStyleWithName("textup"), MTMathAtomFactory::kNotFound);
    EXPECT_EQ(MTMathAtomFactory::commandNameForTextStyle(MTTextStyle::SansSerif), "textsf");
    // Text styles are stricter than font styles, since a value outside the enum throws instead of
    // falling back to a default.
    EXPECT_THROW(MTMathAtomFactory::commandNameForTextStyle(static_cast<MTTextStyle>(7)), MTException);
}

TEST(MathAtomFactory, Stacks) {
    const auto arrow = MTMathAtomFactory::stackAtomForCommand("overrightarrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->over->glyph(), cp(0x2192));
    EXPECT_FALSE(arrow->under);
    EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(*arrow), "overrightarrow");
    // The key joins the glyph above, the glyph below and the class number with bars. With an arrow
    // above, nothing below and class 1 it is the arrow followed by "||1"; with the arrow below,
    // the arrow moves between the bars.
    EXPECT_EQ(MTMathAtomFactory::stackCommandKey(arrow->over, arrow->under, arrow->displayClass), cp(0x2192) + "||1");
    const auto underArrow = MTMathAtomFactory::stackAtomForCommand("underrightarrow");
    EXPECT_EQ(MTMathAtomFactory::stackCommandKey(underArrow->over, underArrow->under, underArrow->displayClass),
              "|" + cp(0x2192) + "|1");
    EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(*MTMathAtomFactory::stackAtomForCommand("underbrace")),
              "underbrace");
    // An arrow stack whose class changed has no command.
    arrow->displayClass = MTMathAtomType::Relation;
    // The class is part of the key, so the changed stack matches no entry. This alters arrow
    // itself, so checks that need its original class must stay above.
    EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(*arrow), QString());

    const auto spec = MTMathAtomFactory::stackCommandSpec("underset");
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->argRoles(), (std::vector<quint64>{2, 0}));
    // "underset" takes its class from its base, whereas "stackrel" carries a fixed Relation class.
    // The rules for reading a class off a base list are checked at the end of this test.
    EXPECT_TRUE(spec->inheritsClass());
    EXPECT_EQ(MTMathAtomFactory::stackCommandSpec("stackrel")->displayClass(), MTMathAtomType::Relation);
    EXPECT_FALSE(MTMathAtomFactory::stackCommandSpec("stack"));

    MTMathStack stack;
    const auto list = MTMathList::mathListWithAtoms({MTMathAtomFactory::atomForCharacter('x')});
    stack.over = MTMathStackConstruction::mathListWithList(list);
    for (auto [cls, name] : {std::pair{MTMathAtomType::Relation, "stackrel"},
                             {MTMathAtomType::BinaryOperator, "stackbin"},
                             {MTMathAtomType::Ordinary, "overset"}}) {
        // With a list above instead of a glyph, the class alone decides the name. The same stack
        // is reused, and the last pass leaves it Ordinary for the checks that follow.
        stack.displayClass = cls;
        EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(stack), name);
    }
    stack.under = MTMathStackConstruction::mathListWithList(list);
    // Lists both above and below match no single command, so there is no name. Removing the upper
    // one makes the stack an "underset".
    EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(stack), QString());
    stack.over = nullptr;
    EXPECT_EQ(MTMathAtomFactory::stackCommandForStack(stack), "underset");

    const auto one = [](char c) {
        return MTMathList::mathListWithAtoms({MTMathAtomFactory::atomForCharacter(QChar(c))});
    };
    // A base passes on its class only when it is a single atom, so '+' gives BinaryOperator and
    // '=' gives Relation. An empty list, a null list and the two atoms of "==" all fall back to
    // Ordinary, even though both atoms of the last are relations.
    EXPECT_EQ(MTMathAtomFactory::inheritedDisplayClassForBase(MTMathList::make()), MTMathAtomType::Ordinary);
    EXPECT_EQ(MTMathAtomFactory::inheritedDisplayClassForBase(one('+')), MTMathAtomType::BinaryOperator);
    EXPECT_EQ(MTMathAtomFactory::inheritedDisplayClassForBase(one('=')), MTMathAtomType::Relation);
    EXPECT_EQ(MTMathAtomFactory::inheritedDisplayClassForBase(MTMathAtomFactory::mathListForCharacters("==")),
              MTMathAtomType::Ordinary);
    EXPECT_EQ(MTMathAtomFactory::inheritedDisplayClassForBase(nullptr), MTMathAtomType::Ordinary);
}

TEST(MathAtomFactory, Placeholders) {
    EXPECT_EQ(MTMathAtomFactory::placeholder()->type(), MTMathAtomType::Placeholder);
    // The empty box U+25A1 marks each slot still to be filled. The square root has no degree, so
    // no bracketed part is printed.
    EXPECT_EQ(MTMathAtomFactory::placeholderFraction()->stringValue(), QString("\\frac{□}{□}"));
    EXPECT_EQ(MTMathAtomFactory::placeholderSquareRoot()->stringValue(), QString("\\sqrt{□}"));
    EXPECT_EQ(MTMathAtomFactory::times()->nucleus(), cp(0xD7));
    EXPECT_EQ(MTMathAtomFactory::divide()->nucleus(), cp(0xF7));
}

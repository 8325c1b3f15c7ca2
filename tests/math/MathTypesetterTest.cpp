// The typesetter at 20 pt: shapes of display trees for typical formulas, spacing, scripts and
// the preprocessing of lists.
#include "LogCapture.h"
#include "MathRenderTestSupport.h"

#include "math/lib/MTException.h"
#include "math/render/internal/MTStyleConversion.h"

#include <gtest/gtest.h>

using namespace vontel::math;
using namespace vontel::math::test;

namespace {

// One mu is an eighteenth of an em, here 20 pt: about 1.111 pt. The spaces of 3, 4 and 5 mu used
// below are thus about 3.333, 4.444 and 5.556 pt.
constexpr double kMu = 20.0 / 18;

// Null stands for a null list, an index past the end and a child of another class alike, so one
// ASSERT_TRUE on the result checks both place and kind. The pointer returned shares ownership, so
// the child stays valid after the tree is gone.
template <typename T>
std::shared_ptr<T> child(const MTMathListDisplayPtr& list, std::size_t index) {
    if (!list || index >= list->subDisplays().size())
        return nullptr;
    return std::dynamic_pointer_cast<T>(list->subDisplays()[index]);
}

// Gives one value per entry of the attributed string. A math italic letter is a single entry even
// though it takes two UTF-16 units: 𝑥+𝑦 has three kerns.
std::vector<double> kerns(const MTCTLineDisplay& line) {
    std::vector<double> result;
    for (const auto& c : line.attributedString().characters)
        result.push_back(c.kern);
    return result;
}

// Lists built by hand are typeset without being finalized in several tests, so the index range is
// set here. Each atom covers one position, and the ranges of the displays are derived from that.
MTMathAtomPtr atom(MTMathAtomType type, const char* nucleus, quint64 index) {
    auto a = MTMathAtom::atomWithType(type, QString::fromUtf8(nucleus));
    a->setIndexRange(MTRange{index, 1});
    return a;
}

// An empty formula is valid input: it gives a display without children, not a null pointer.
TEST(MathTypesetterTest, EmptyListGivesAnEmptyDisplay) {
    const auto display = typeset(QString());
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->subDisplays().empty());
    EXPECT_EQ(display->range(), (MTRange{0, 0}));
    EXPECT_EQ(display->ascent(), 0);
    EXPECT_EQ(display->descent(), 0);
    EXPECT_EQ(display->width(), 0);
}

TEST(MathTypesetterTest, OrdinaryRunsBecomeOneLineKernedByTheSpacingTable) {
    // The kerns are compared exactly, so the expected values have to go through float in the same
    // way; 4 mu is 4.444... and differs between float and double.
    const double four = double(float(4 * kMu));
    const double five = double(float(5 * kMu));
    struct Case {
        const char* latex;
        MTLineStyle style;
        const char* text;
        std::vector<double> kerns;
    };
    // The kern belongs to the character before the gap, which is why the last one is 0. In x+y the
    // x carries the 4 mu before the plus and the plus carries the 4 mu after it. At script size
    // these gaps vanish.
    const Case cases[] = {
        {"x+y", MTLineStyle::Text, "𝑥+𝑦", {four, four, 0}},
        {"x+y", MTLineStyle::Display, "𝑥+𝑦", {four, four, 0}},
        {"x+y", MTLineStyle::Script, "𝑥+𝑦", {0, 0, 0}},
        {"a=b", MTLineStyle::Text, "𝑎=𝑏", {five, five, 0}},
        {"12", MTLineStyle::Text, "12", {0, 0}},
        {"\\alpha\\beta", MTLineStyle::Text, "𝛼𝛽", {0, 0}},
        {"(x)", MTLineStyle::Text, "(𝑥)", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latex);
        const auto display = typeset(QString::fromUtf8(c.latex), c.style);
        ASSERT_TRUE(display);
        // One child means that the whole run was collected into a single line, operators included,
        // and not split at each change of class.
        ASSERT_EQ(display->subDisplays().size(), 1u) << describe(*display).toStdString();
        const auto line = child<MTCTLineDisplay>(display, 0);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->attributedString().string(), QString::fromUtf8(c.text));
        EXPECT_EQ(kerns(*line), c.kerns);
        EXPECT_EQ(line->position(), QPointF(0, 0));
        EXPECT_GT(line->width(), 0);
        EXPECT_EQ(display->width(), line->width());
    }
}

TEST(MathTypesetterTest, ThinSpaceAfterAnOperatorStaysInScripts) {
    MTTypesetter::getSpacingInMu(1, MTLineStyle::Script);
    EXPECT_EQ(MTTypesetter::getSpacingInMu(1, MTLineStyle::Script), 3);
    EXPECT_EQ(MTTypesetter::getSpacingInMu(1, MTLineStyle::ScriptScript), 3);
    // In text style these kinds give 3, 4 and 5 mu, one more than the number of the kind. Kinds 1
    // and 2 therefore both give 3 mu there and differ only in scripts, where just kind 1 keeps its
    // space.
    for (int kind : {2, 3, 4}) {
        EXPECT_EQ(MTTypesetter::getSpacingInMu(kind, MTLineStyle::Script), 0) << kind;
        EXPECT_EQ(MTTypesetter::getSpacingInMu(kind, MTLineStyle::Text), kind + 1) << kind;
    }
}

TEST(MathTypesetterTest, AdjacentNumbersFuseUnlessTheFirstHasAScript) {
    auto list = MTMathList::mathListWithAtomsArray(
        {atom(MTMathAtomType::Number, "1", 0), atom(MTMathAtomType::Number, "2", 1)});
    // The false argument skips finalizing, so the typesetter works on this very list. The checks
    // on list further down rely on that.
    const auto display = MTTypesetter::createLineForMathList(list, font20(), MTLineStyle::Text, false);
    ASSERT_EQ(display->subDisplays().size(), 1u);
    const auto line = child<MTCTLineDisplay>(display, 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->attributedString().string(), QStringLiteral("12"));
    // Fusing joins the text, but the line still lists both atoms and its range covers both
    // positions.
    EXPECT_EQ(line->atoms().size(), 2u);
    EXPECT_EQ(line->range(), (MTRange{0, 2}));
    // The first atom of the caller's list has taken up the second one's digit and changed its
    // type. A list passed this way must not be expected to stay as it was.
    EXPECT_EQ(list->atoms().front()->nucleus(), QStringLiteral("12"));
    EXPECT_EQ(list->atoms().front()->type(), MTMathAtomType::Ordinary);

    // A new list is needed, since the one above was changed by typesetting.
    auto scripted = MTMathList::mathListWithAtomsArray(
        {atom(MTMathAtomType::Number, "1", 0), atom(MTMathAtomType::Number, "2", 1)});
    // Fusing the digits now would move the subscript from the 1 to the end of 12, so the
    // typesetter has to leave them apart: 1, its subscript, then 2.
    scripted->atoms().front()->setSubScript(parse(QStringLiteral("3")));
    const auto apart = MTTypesetter::createLineForMathList(scripted, font20(), MTLineStyle::Text, false);
    ASSERT_EQ(apart->subDisplays().size(), 3u) << describe(*apart).toStdString();
    EXPECT_EQ(child<MTCTLineDisplay>(apart, 0)->attributedString().string(), QStringLiteral("1"));
    EXPECT_EQ(child<MTMathListDisplay>(apart, 1)->type(), MTLinePosition::Subscript);
    EXPECT_EQ(child<MTCTLineDisplay>(apart, 2)->attributedString().string(), QStringLiteral("2"));
}

TEST(MathTypesetterTest, ASpaceKeepsTheSpacingOfItsNeighbours) {
    const auto plain = typeset(QStringLiteral("a=b"), MTLineStyle::Text);
    const auto spaced = typeset(QStringLiteral("a\\,=b"), MTLineStyle::Text);
    // The explicit space ends the run, which leaves two lines, a and =𝑏, with nothing in the tree
    // for the space itself.
    ASSERT_EQ(spaced->subDisplays().size(), 2u) << describe(*spaced).toStdString();
    const auto a = child<MTCTLineDisplay>(spaced, 0);
    const auto rest = child<MTCTLineDisplay>(spaced, 1);
    EXPECT_EQ(rest->attributedString().string(), QStringLiteral("=𝑏"));
    // The equals sign still gets the 5 mu due after a letter, on top of the 3 mu of the space: 8
    // mu, or about 8.889 pt, after the a. If the space counted as a neighbour, the 5 mu would be
    // lost.
    EXPECT_NEAR(rest->position().x(), a->width() + 3 * kMu + 5 * kMu, 1e-9);
    // In the plain line the 5 mu before the equals sign are a kern, held in single precision,
    // while here they are part of a position. The two sums can differ in their last digits, hence
    // the wider tolerance.
    EXPECT_NEAR(spaced->width(), plain->width() + 3 * kMu, 1e-4);
}

TEST(MathTypesetterTest, SpacedListEndingInPunctuationGrowsByTheCloseSpace) {
    // After a comma the closing space is 3 mu in text style, about 3.333 pt, and nothing at script
    // size.
    for (const auto& [style, extra] : {std::pair{MTLineStyle::Text, 3 * kMu}, std::pair{MTLineStyle::Script, 0.0}}) {
        SCOPED_TRACE(int(style));
        // The list is finalized here by hand because the first false tells the typesetter not to
        // do it. The last argument is the only difference between the two calls, so the difference
        // in width is the closing space alone.
        const auto unspaced = MTTypesetter::createLineForMathList(parse(QStringLiteral("x,"))->finalized(), font20(),
                                                                  style, false, false);
        const auto spaced = MTTypesetter::createLineForMathList(parse(QStringLiteral("x,"))->finalized(), font20(),
                                                                style, false, true);
        EXPECT_NEAR(spaced->width() - unspaced->width(), extra, 1e-9);
    }
}

TEST(MathTypesetterTest, SuperscriptSitsAboveTheBaselineByTheScriptRule) {
    const auto display = typeset(QStringLiteral("x^2"), MTLineStyle::Display);
    ASSERT_EQ(display->subDisplays().size(), 2u) << describe(*display).toStdString();
    const auto base = child<MTCTLineDisplay>(display, 0);
    const auto sup = child<MTMathListDisplay>(display, 1);
    ASSERT_TRUE(base && sup);
    EXPECT_TRUE(base->hasScript());
    EXPECT_EQ(sup->type(), MTLinePosition::Superscript);
    // The index ties the script to the atom it belongs to, here the x at position 0.
    EXPECT_EQ(sup->index(), 0u);
    const MTFontMathTable& table = font20()->mathTable();
    // Positions grow upwards, so the bottom of the script lies at its y minus its descent. Keeping
    // that at or above superscriptBottomMin needs a y of at least descent plus that minimum; the
    // font's usual shift applies when it is larger.
    const double expected = std::max(table.superscriptShiftUp(), sup->descent() + table.superscriptBottomMin());
    EXPECT_DOUBLE_EQ(sup->position().y(), expected);
    EXPECT_GT(sup->position().y(), 0);
    // The script is set at script size.
    const auto digit = child<MTCTLineDisplay>(sup, 0);
    ASSERT_TRUE(digit);
    // The scale is held as a float, so the expected size is computed from 0.7f; a plain 14 would
    // fail this exact comparison.
    EXPECT_EQ(digit->font()->fontSize(), 20 * double(0.7f));
    EXPECT_NEAR(display->width(), sup->position().x() + sup->width(), 1e-9);
}

TEST(MathTypesetterTest, ItalicCorrectionMovesTheSuperscriptOnly) {
    const MTFontPtr font = font20();
    const double delta = font->mathTable().getItalicCorrection(font->glyphForCharacter(U'𝑓'));
    // With a correction of zero the checks below could not tell whether it was applied at all.
    ASSERT_GT(delta, 0);

    const auto sup = typeset(QStringLiteral("f^2"), MTLineStyle::Text);
    const auto f = child<MTCTLineDisplay>(sup, 0);
    // The correction is a gap between the letter and its superscript; it is not part of the width
    // of the line.
    EXPECT_NEAR(child<MTMathListDisplay>(sup, 1)->position().x(), f->width() + delta, 1e-9);

    const auto both = typeset(QStringLiteral("f_1^2"), MTLineStyle::Text);
    ASSERT_EQ(both->subDisplays().size(), 3u);
    // With both scripts present the superscript comes first in the tree, then the subscript,
    // whatever their order in the source.
    const auto upper = child<MTMathListDisplay>(both, 1);
    const auto lower = child<MTMathListDisplay>(both, 2);
    EXPECT_EQ(upper->type(), MTLinePosition::Superscript);
    EXPECT_EQ(lower->type(), MTLinePosition::Subscript);
    // The subscript starts right at the letter's advance width, and the superscript stands one
    // italic correction further right.
    EXPECT_NEAR(lower->position().x(), child<MTCTLineDisplay>(both, 0)->width(), 1e-9);
    EXPECT_NEAR(upper->position().x(), lower->position().x() + delta, 1e-9);
    EXPECT_LT(lower->position().y(), 0);
    // The gap between the scripts is at least the font's minimum.
    const double gap = (upper->position().y() - upper->descent()) - (lower->position().y() + lower->ascent());
    // The distance runs from the bottom of the upper script to the top of the lower one. The small
    // addition allows for rounding when the gap is exactly the minimum.
    EXPECT_GE(gap + 1e-9, font->mathTable().subSuperscriptGapMin());
}

TEST(MathTypesetterTest, TextRunsUseTheSystemFontAndColourGroupsTheirColour) {
    const auto display = typeset(QStringLiteral("\\text{if }x>0"), MTLineStyle::Text);
    ASSERT_EQ(display->subDisplays().size(), 2u) << describe(*display).toStdString();
    const auto text = child<MTTextDisplay>(display, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("if "));
    EXPECT_EQ(text->font().pixelSize(), 20);
    EXPECT_GT(text->width(), 0);
    // No space is put between the text and the x: the blank after "if" is part of the text itself.
    EXPECT_NEAR(child<MTCTLineDisplay>(display, 1)->position().x(), text->width(), 1e-9);

    // The parser refuses colour names; a group built with one draws in the colour handed down.
    struct Case {
        MTMathAtomType type;
        const char* color;
        // The colours expected on the group's display; an empty optional means that the group sets
        // none.
        std::optional<QColor> text, background;
    };
    // The two types fill different fields: Color only the text colour, Colorbox only the
    // background. The short form #00f stands for #0000ff.
    const Case cases[] = {
        {MTMathAtomType::Color, "#ff0000", QColor(255, 0, 0), std::nullopt},
        {MTMathAtomType::Color, "red", std::nullopt, std::nullopt},
        {MTMathAtomType::Colorbox, "#00f", std::nullopt, QColor(0, 0, 255)},
        {MTMathAtomType::Colorbox, "blue", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        MTMathAtomPtr group;
        if (c.type == MTMathAtomType::Color) {
            auto color = std::make_shared<MTMathColor>();
            color->colorString = QString::fromLatin1(c.color);
            color->innerList = parse(QStringLiteral("x"));
            group = color;
        } else {
            auto box = std::make_shared<MTMathColorbox>();
            box->colorString = QString::fromLatin1(c.color);
            box->innerList = parse(QStringLiteral("x"));
            group = box;
        }
        const auto colored = MTTypesetter::createLineForMathList(MTMathList::mathListWithAtomsArray({group}), font20(),
                                                                 MTLineStyle::Display);
        // The group becomes a list display of its own, so that its colour covers exactly its
        // contents.
        const auto inner = child<MTMathListDisplay>(colored, 0);
        ASSERT_TRUE(inner) << describe(*colored).toStdString();
        EXPECT_EQ(inner->localTextColor(), c.text);
        EXPECT_EQ(inner->localBackgroundColor(), c.background);
        EXPECT_TRUE(child<MTCTLineDisplay>(inner, 0));
    }
    // The same through the parser, which accepts the hexadecimal form.
    EXPECT_EQ(child<MTMathListDisplay>(typeset(QStringLiteral("\\color{#00ff00}{y}")), 0)->localTextColor(),
              QColor(0, 255, 0));
}

TEST(MathTypesetterTest, TypesettingTheSameListTwiceGivesTheSameTree) {
    const auto list = parse(QStringLiteral("a_i^2+\\beta_{jk}=\\text{ok}\\,12x"));
    const QString before = list->stringValue();
    // Finalizing is left on here, in contrast to the test of fused numbers, so the changes made
    // during layout must not reach the caller's list. The formula has scripts, text, a space and a
    // two-digit number to give such changes a chance to show.
    const auto first = MTTypesetter::createLineForMathList(list, font20(), MTLineStyle::Display);
    const auto second = MTTypesetter::createLineForMathList(list, font20(), MTLineStyle::Display);
    EXPECT_EQ(describe(*first), describe(*second));
    EXPECT_EQ(list->stringValue(), before);
}

TEST(MathTypesetterTest, BrokenInputGivesNoDisplayAndALogLineNotAnException) {
    // Has to exist before the first call, since the log lines of all the calls in this test are
    // examined at the end.
    vontel::test::LogCapture log;
    // Without a font there is nothing to lay out with: the call returns null and logs the reason.
    EXPECT_FALSE(MTTypesetter::createLineForMathList(parse(QStringLiteral("x")), nullptr, MTLineStyle::Text));

    auto styled = MTMathList::mathListWithAtomsArray({atom(MTMathAtomType::Variable, "x", 0)});
    // Styles run from 0 to 9, so 10 is the first number without an alphabet.
    styled->atoms().front()->setFontStyle(10);
    try {
        // The form that takes an already finalized list lets the exception through to its caller.
        // A copy is passed so that styled itself is left for the calls below.
        MTTypesetter::createLineForMathList(styled->copy(), font20(), MTLineStyle::Text, false);
        ADD_FAILURE() << "no exception";
    } catch (const MTException& e) {
        EXPECT_EQ(e.name(), QStringLiteral("Invalid style"));
        EXPECT_EQ(e.reason(), QStringLiteral("Unknown style 10 for font."));
    }
    // The usual form catches the same exception and returns null. It is called twice on purpose:
    // the check on the log expects the message only once for both.
    EXPECT_FALSE(MTTypesetter::createLineForMathList(styled, font20(), MTLineStyle::Text));
    EXPECT_FALSE(MTTypesetter::createLineForMathList(styled, font20(), MTLineStyle::Text));

    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Math typesetting skipped: no math font")));
    EXPECT_EQ(lines.filter(QStringLiteral("Unknown style 10 for font.")).size(), 1) << lines.join(u'\n').toStdString();
}

TEST(MathTypesetterTest, AnInvalidSpacingPairCountsAsNoSpace) {
    vontel::test::LogCapture log;
    // Two binary operators in a row never survive finalizing; typeset unfinalized they still lay out.
    auto list = MTMathList::mathListWithAtomsArray(
        {atom(MTMathAtomType::BinaryOperator, "+", 0), atom(MTMathAtomType::BinaryOperator, "+", 1)});
    // Finalizing is switched off, because it would change the operators' classes and the invalid
    // pair would never reach the spacing table.
    const auto display = MTTypesetter::createLineForMathList(list, font20(), MTLineStyle::Text, false);
    const auto line = child<MTCTLineDisplay>(display, 0);
    ASSERT_TRUE(line);
    // Both characters still end up in one line; the pair without an entry simply adds nothing
    // between them.
    EXPECT_EQ(kerns(*line), (std::vector<double>{0, 0}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Invalid space between 5 and 5")));
}

// Asks only for a display with a positive width, so a change in the exact placement of parts does
// not show here.
TEST(MathTypesetterTest, ConstructionsLayOutWithoutFailing) {
    for (const char* latex : {"\\frac{1}{2}", "\\sqrt[3]{x}", "\\sum_{i=1}^n i", "\\left(x\\right)", "\\bigl(x\\bigr)",
                              "\\overline{x}", "\\underline{x}", "\\hat{x}", "\\overbrace{x}", "\\begin{matrix}a&b\\end{matrix}",
                              "\\int_0^1 x\\,dx", "\\lim_{x\\to 0}x"}) {
        SCOPED_TRACE(latex);
        const auto display = typeset(QString::fromLatin1(latex));
        ASSERT_TRUE(display);
        EXPECT_GT(display->width(), 0);
    }
}

TEST(MathTypesetterTest, AlphanumericStylesMapByTheirAlphabets) {
    struct Case {
        const char* nucleus;
        MTFontStyle style;
        const char* expected;
    };
    // Unicode keeps some letters outside the block of mathematical alphabets, where their slots
    // are reserved: italic h is the Planck constant sign ℎ, and script B, E, e, g and o, fraktur C
    // and R and blackboard R and N are older letterlike symbols too. Adding an offset to the base
    // letter would hit an unassigned code point for these. The inputs mix such letters with
    // regular ones, and italic leaves digits as they are because no italic digits exist.
    const Case cases[] = {
        {"xh1Γα", 0, "𝑥ℎ1Γ𝛼"},      // mathnormal: digits and Greek capitals upright
        {"xh1", 1, "xh1"},            // roman
        {"aZ9Γωϕ", 2, "𝐚𝐙𝟗𝚪𝛚𝛟"},     // bold
        {"BEegoA", 3, "ℬℰℯℊℴ𝒜"},     // caligraphic
        {"a1", 4, "𝚊𝟷"},             // typewriter
        {"hΓ1", 5, "ℎ𝛤1"},            // italic
        {"a1", 6, "𝖺𝟣"},             // sans-serif
        {"CRa", 7, "ℭℜ𝔞"},           // fraktur
        {"RNa1", 8, "ℝℕ𝕒𝟙"},          // blackboard
        {"aΓϵ1", 9, "𝒂𝜞𝝐𝟏"},         // bold italic, digits bold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Both strings are UTF-8 in the source, and most results lie outside the basic plane,
        // where one letter takes two QString units.
        EXPECT_EQ(mtConvertToStyle(QString::fromUtf8(c.nucleus), c.style), QString::fromUtf8(c.expected));
    }
    // A number past the table has to throw rather than return the text unchanged; the typesetter
    // relies on that to report an unknown style.
    EXPECT_THROW(mtConvertToStyle(QStringLiteral("x"), 10), MTException);
}

} // namespace

// The typesetter's constructions at 20 pt: fractions, radicals, large operators and limits,
// delimiters, rules, accents, stacks and tables.
#include "MathRenderTestSupport.h"

#include "math/render/MTConstructionDisplays.h"

#include <gtest/gtest.h>

using namespace vontel::math;
using namespace vontel::math::test;

namespace {

// One eighteenth of the 20 pt size, about 1.11 pt, so 3 * kMu is about 3.33. The 20.0 keeps the
// division in floating point; 20 / 18 on integers would give 1.
constexpr double kMu = 20.0 / 18;

// Gives null for a null list, an index past the end or a child of another type, so calls can be
// nested without a check between them. The final result still has to be tested before it is
// dereferenced; ASSERT_TRUE does that and leaves the test on failure.
template <typename T>
std::shared_ptr<T> child(const MTMathListDisplayPtr& list, std::size_t index) {
    if (!list || index >= list->subDisplays().size())
        return nullptr;
    return std::dynamic_pointer_cast<T>(list->subDisplays()[index]);
}

// The constants come scaled to the 20 pt font, so the tests compare them directly with display
// metrics.
const MTFontMathTable& table20() {
    return font20()->mathTable();
}

// Text for failure messages. The display may be the very null pointer that made an assertion fail,
// hence the check.
std::string tree(const MTMathListDisplayPtr& display) {
    return display ? describe(*display).toStdString() : "null";
}

TEST(MathConstructionTest, FractionShiftsClearTheRuleAndRestoreTheStyle) {
    const auto display = typeset(QStringLiteral("\\frac{x}{y}z"), MTLineStyle::Display);
    const auto fraction = child<MTFractionDisplay>(display, 0);
    ASSERT_TRUE(fraction) << tree(display);
    const MTFontMathTable& t = table20();
    EXPECT_EQ(fraction->lineThickness(), t.fractionRuleThickness());
    EXPECT_EQ(fraction->linePosition(), t.axisHeight());
    EXPECT_GE(fraction->numeratorUp(), t.fractionNumeratorDisplayStyleShiftUp());
    // Space between the bottom of the numerator and the top edge of the rule, both measured up
    // from the baseline. The rule is centred on the axis, so its top is half its thickness higher:
    // shift 14, descent 1, axis 5 and thickness 1 leave 13 - 5.5 = 7.5.
    const double numeratorGap = fraction->numeratorUp() - fraction->numerator()->descent() -
                                (t.axisHeight() + t.fractionRuleThickness() / 2);
    // A shift raised just enough to meet the minimum gives a gap equal to it, which rounding may
    // put a hair below.
    EXPECT_GE(numeratorGap + 1e-9, t.fractionNumeratorDisplayStyleGapMin());
    // Numerator and denominator in text style, the letter after it in display style again.
    EXPECT_EQ(child<MTCTLineDisplay>(fraction->numerator(), 0)->font()->fontSize(), 20);
    // Child 1 is the z. Display and text style share the full size, so this catches a drop to
    // script size after the fraction.
    EXPECT_EQ(child<MTCTLineDisplay>(display, 1)->font()->fontSize(), 20);

    const auto text = typeset(QStringLiteral("\\frac{x}{y}"), MTLineStyle::Text);
    // In text style the parts go down to script size. The factor is the float 0.7f widened to
    // double, which gives about 13.9999998 and not 14, so the exact comparison needs the same
    // float here.
    EXPECT_EQ(child<MTCTLineDisplay>(child<MTFractionDisplay>(text, 0)->numerator(), 0)->font()->fontSize(),
              20 * double(0.7f));
}

TEST(MathConstructionTest, TextStyleOverrideInDisplayUsesTextShifts) {
    const auto display = typeset(QStringLiteral("\\tfrac{1}{2}x"), MTLineStyle::Display);
    const auto fraction = child<MTFractionDisplay>(display, 0);
    ASSERT_TRUE(fraction) << tree(display);
    EXPECT_EQ(child<MTCTLineDisplay>(fraction->numerator(), 0)->font()->fontSize(), 20 * double(0.7f));
    // The two bounds tell the sets of constants apart. The shift may be raised above the text
    // style value for clearance, but it must stay under the display style one even though the
    // surrounding line is in display style.
    EXPECT_GE(fraction->numeratorUp(), table20().fractionNumeratorShiftUp());
    EXPECT_LT(fraction->numeratorUp(), table20().fractionNumeratorDisplayStyleShiftUp());
    EXPECT_EQ(child<MTCTLineDisplay>(display, 1)->font()->fontSize(), 20);
}

TEST(MathConstructionTest, FractionWithoutRuleSharesTheShortfall) {
    const auto display = typeset(QStringLiteral("{a \\atop b}"), MTLineStyle::Display);
    const auto fraction = child<MTFractionDisplay>(display, 0);
    ASSERT_TRUE(fraction) << tree(display);
    const MTFontMathTable& t = table20();
    EXPECT_EQ(fraction->lineThickness(), 0);
    // How far each part moved beyond the font's own shift. Missing clearance is split in half: 3
    // pt short moves the numerator up 1.5 and the denominator down 1.5. With enough room both
    // values are 0.
    const double grewUp = fraction->numeratorUp() - t.stackTopDisplayStyleShiftUp();
    const double grewDown = fraction->denominatorDown() - t.stackBottomDisplayStyleShiftDown();
    EXPECT_NEAR(grewUp, grewDown, 1e-9);
    // Bottom of the numerator minus top of the denominator, both measured up from the baseline.
    // denominatorDown counts downwards, so it is subtracted: up 14, descent 0, ascent 9 and down 7
    // give 14 - 2 = 12.
    const double clearance = (fraction->numeratorUp() - fraction->numerator()->descent()) -
                             (fraction->denominator()->ascent() - fraction->denominatorDown());
    EXPECT_GE(clearance + 1e-9, t.stackDisplayStyleGapMin());
}

TEST(MathConstructionTest, ContinuedFractionHasAMarginAndAMinimumHeight) {
    const auto display = typeset(QStringLiteral("\\cfrac{1}{2}"), MTLineStyle::Display);
    const auto wrapper = child<MTMathListDisplay>(display, 0);
    ASSERT_TRUE(wrapper) << tree(display);
    const auto fraction = child<MTFractionDisplay>(wrapper, 0);
    ASSERT_TRUE(fraction) << tree(display);
    // The margin belongs to the wrapping list: the fraction starts 3 mu in, and the wrapper is 6
    // mu wider, which leaves 3 mu on the right as well.
    EXPECT_NEAR(fraction->position().x(), 3 * kMu, 1e-9);
    EXPECT_NEAR(wrapper->width(), fraction->width() + 6 * kMu, 1e-9);
    // The floor holds for each part by itself. Digits hardly reach below the baseline, so a
    // descent of 7 comes from the floor and not from the glyphs.
    for (const auto& part : {fraction->numerator(), fraction->denominator()}) {
        EXPECT_GE(part->ascent(), 17 - 1e-9);
        EXPECT_GE(part->descent(), 7 - 1e-9);
    }
}

TEST(MathConstructionTest, FractionDelimitersSurroundTheFraction) {
    auto fraction = std::make_shared<MTFraction>(false);
    fraction->numerator = parse(QStringLiteral("n"));
    fraction->denominator = parse(QStringLiteral("k"));
    fraction->rightDelimiter = QStringLiteral(")");
    // MTFractionDisplay throws on a range of length 2, as MathDisplayTest shows. This atom is
    // built by hand and not parsed, so it is given its one-atom range here.
    fraction->setIndexRange(MTRange{0, 1});
    const auto display = MTTypesetter::createLineForMathList(MTMathList::mathListWithAtomsArray({fraction}), font20(),
                                                             MTLineStyle::Display);
    const auto group = child<MTMathListDisplay>(display, 0);
    ASSERT_TRUE(group) << tree(display);
    // A missing left delimiter leaves no placeholder. The group holds the fraction at 0 and the
    // right delimiter directly at its right edge, with no space between.
    ASSERT_EQ(group->subDisplays().size(), 2u);
    const auto body = child<MTFractionDisplay>(group, 0);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->position().x(), 0);
    EXPECT_EQ(group->subDisplays()[1]->position().x(), body->width());

    // With both delimiters present the group has three children: left, fraction, right.
    const auto binomial = child<MTMathListDisplay>(typeset(QStringLiteral("\\binom{n}{k}")), 0);
    ASSERT_TRUE(binomial);
    EXPECT_EQ(binomial->subDisplays().size(), 3u);
}

TEST(MathConstructionTest, BigDelimitersReachTheirTargetHeights) {
    struct Case {
        const char* latex;
        double target;
    };
    // Targets are the font size times a float factor widened to double. The written-out values are
    // such products too: 20 * double(1.2f) is 24.000000953674316 and 20 * double(2.47f) is
    // 49.40000057220459.
    const Case cases[] = {{"\\big(", 24.000000953674316}, {"\\Big(", 20 * double(1.623f)},
                          {"\\bigg(", 20 * double(2.047f)}, {"\\Bigg(", 49.40000057220459}};
    // Demands strict growth from one command to the next. The targets alone would not: a single 50
    // pt glyph would satisfy all four.
    double previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latex);
        const auto display = typeset(QString::fromLatin1(c.latex));
        ASSERT_EQ(display->subDisplays().size(), 1u) << tree(display);
        const auto& delimiter = display->subDisplays().front();
        const double height = delimiter->ascent() + delimiter->descent();
        EXPECT_GE(height, c.target);
        EXPECT_GT(height, previous);
        previous = height;
        // Centred on the math axis.
        EXPECT_NEAR((delimiter->ascent() - delimiter->descent()) / 2, table20().axisHeight(), 1e-9);
    }
}

TEST(MathConstructionTest, LeftRightGroupsGrowWithTheirContent) {
    const auto half = typeset(QStringLiteral("\\left( x \\right."));
    const auto inner = child<MTInnerDisplay>(half, 0);
    ASSERT_TRUE(inner) << tree(half);
    ASSERT_TRUE(inner->leftDelimiter());
    // The dot in \right. yields a null pointer and not an empty display, so the width is just the
    // left delimiter plus the content.
    EXPECT_FALSE(inner->rightDelimiter());
    EXPECT_NEAR(inner->width(), inner->leftDelimiter()->width() + inner->inner()->width(), 1e-9);

    // Content taller than any variant: the delimiter is assembled from parts.
    const auto tall = typeset(QStringLiteral("\\left( \\begin{matrix} 1 \\\\ 2 \\\\ 3 \\\\ 4 \\\\ 5 \\\\ 6 \\end{matrix} \\right)"));
    const auto group = child<MTInnerDisplay>(tall, 0);
    ASSERT_TRUE(group) << tree(tall);
    const auto construction = std::dynamic_pointer_cast<MTGlyphConstructionDisplay>(group->leftDelimiter());
    ASSERT_TRUE(construction) << tree(tall);
    // A stretched parenthesis takes at least its two ends and one piece between them.
    EXPECT_GE(construction->glyphs().size(), 3u);
    // TeX's rule: the delimiter may fall short of the content by 5 pt in all.
    EXPECT_GE(construction->ascent() + construction->descent(),
              group->inner()->ascent() + group->inner()->descent() - 5 - 1e-9);
}

TEST(MathConstructionTest, DelimiterBeyondAnyAssemblyTakesTheLargestVariant) {
    QString rows;
    // At 24 pt between baselines, the matrix spacing TableRowsAndColumns checks, 10000 rows come
    // to about 240000 pt. An assembly of that height would take thousands of glyphs, so a single
    // glyph is expected instead.
    for (int i = 0; i < 10000; ++i)
        rows += QStringLiteral("%1 \\\\ ").arg(i);
    const auto display = typeset(QStringLiteral("\\left( \\begin{matrix} %1 \\end{matrix} \\right)").arg(rows));
    const auto group = child<MTInnerDisplay>(display, 0);
    ASSERT_TRUE(group);
    const auto glyph = std::dynamic_pointer_cast<MTGlyphDisplay>(group->leftDelimiter());
    ASSERT_TRUE(glyph) << "an assembly of thousands of glyphs";
    const auto variants = table20().getVerticalVariantsForGlyph(font20()->glyphForCharacter(U'('));
    // The variants run from small to large, so the last one is the tallest single glyph.
    EXPECT_EQ(glyph->glyph(), variants.back());
    // Positions count from the enclosing list, so the content's first child is at 0 although a
    // delimiter stands before it.
    EXPECT_EQ(group->inner()->subDisplays().front()->position().x(), 0);
}

TEST(MathConstructionTest, LargeOperatorsSetLimitsOnlyInDisplayStyle) {
    const MTFontPtr font = font20();
    const MTGlyph sum = font->glyphForCharacter(U'∑');

    const auto text = typeset(QStringLiteral("\\sum_{i}^{n}"), MTLineStyle::Text);
    ASSERT_EQ(text->subDisplays().size(), 3u) << tree(text);
    // The scripts are added to the line before the operator, so its glyph is the last of the three
    // children.
    const auto glyph = std::dynamic_pointer_cast<MTGlyphDisplay>(text->subDisplays().back());
    ASSERT_TRUE(glyph) << tree(text);
    EXPECT_EQ(glyph->glyph(), sum);
    EXPECT_TRUE(child<MTMathListDisplay>(text, 0));

    const auto display = typeset(QStringLiteral("\\sum_{i}^{n}"), MTLineStyle::Display);
    const auto limits = child<MTLargeOpLimitsDisplay>(display, 0);
    ASSERT_TRUE(limits) << tree(display);
    // Display style swaps in a larger glyph from the font's table, where text style kept the plain
    // one.
    EXPECT_EQ(std::dynamic_pointer_cast<MTGlyphDisplay>(limits->nucleus())->glyph(),
              font->mathTable().getLargerGlyph(sum));
    ASSERT_TRUE(limits->upperLimit() && limits->lowerLimit());
    // y points up and a limit's position is its baseline. The upper baseline must lie above the
    // top of the operator and the lower one below its bottom, hence the negated descent.
    EXPECT_GT(limits->upperLimit()->position().y(), limits->nucleus()->ascent());
    EXPECT_LT(limits->lowerLimit()->position().y(), -limits->nucleus()->descent());
}

TEST(MathConstructionTest, NamedOperatorLimitsAreCentredUnderTheName) {
    const auto display = typeset(QStringLiteral("\\lim_{x\\to 0}"), MTLineStyle::Display);
    const auto limits = child<MTLargeOpLimitsDisplay>(display, 0);
    ASSERT_TRUE(limits) << tree(display);
    // A named operator is a line of text, so its nucleus has another type than the single glyph of
    // \sum.
    const auto name = std::dynamic_pointer_cast<MTCTLineDisplay>(limits->nucleus());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->attributedString().string(), QStringLiteral("lim"));
    EXPECT_FALSE(limits->upperLimit());
    // Holds whichever part is wider: width 30 and a limit of 24 put the limit at 3, while a limit
    // that sets the width itself lands at 0.
    EXPECT_NEAR(limits->lowerLimit()->position().x(), (limits->width() - limits->lowerLimit()->width()) / 2, 1e-9);
}

TEST(MathConstructionTest, IntegralWithASubscriptIsNarrowedByItsItalicCorrection) {
    const MTFontPtr font = font20();
    const auto sub = typeset(QStringLiteral("\\int_0"), MTLineStyle::Text);
    const auto sup = typeset(QStringLiteral("\\int^1"), MTLineStyle::Text);
    // Each integral comes after its script, so it is the last child. The one with only a
    // superscript keeps its full width and serves as the measure for the other.
    const auto withSub = std::dynamic_pointer_cast<MTGlyphDisplay>(sub->subDisplays().back());
    const auto withSup = std::dynamic_pointer_cast<MTGlyphDisplay>(sup->subDisplays().back());
    ASSERT_TRUE(withSub && withSup) << tree(sub) << tree(sup);
    const double delta = font->mathTable().getItalicCorrection(withSup->glyph());
    // With a correction of 0 the two widths would be equal and the next check would prove nothing.
    ASSERT_GT(delta, 0);
    EXPECT_NEAR(withSup->width() - withSub->width(), delta, 1e-9);
}

TEST(MathConstructionTest, RadicalsCoverTheirRadicandAndPlaceTheDegree) {
    const auto display = typeset(QStringLiteral("\\sqrt{x}"), MTLineStyle::Display);
    const auto radical = child<MTRadicalDisplay>(display, 0);
    ASSERT_TRUE(radical) << tree(display);
    const MTFontMathTable& t = table20();
    EXPECT_NEAR(radical->radicand()->position().x(), radical->radicalGlyph()->width(), 1e-9);
    // Going up from the radicand come the gap, the rule and the extra space above it. The sum is a
    // lower bound, because the radical sign may be taller than the radicand needs.
    EXPECT_GE(radical->ascent(), radical->radicand()->ascent() + t.radicalDisplayStyleVerticalGap() +
                                     t.radicalRuleThickness() + t.radicalExtraAscender() - 1e-9);
    EXPECT_EQ(radical->topKern(), t.radicalExtraAscender());

    const auto cube = child<MTRadicalDisplay>(typeset(QStringLiteral("\\sqrt[3]{x}")), 0);
    ASSERT_TRUE(cube && cube->degree());
    // The degree is set at 10 pt. Unlike 0.7f, 0.5f is exact, so no rounding comes in.
    EXPECT_EQ(child<MTCTLineDisplay>(cube->degree(), 0)->font()->fontSize(), 20 * double(0.5f));
    // The degree is not a term of its own; its room shows up as the shift. A shift of 4, a sign of
    // 17 and a radicand of 11 make 32.
    EXPECT_NEAR(cube->width(), cube->radicalShift() + cube->radicalGlyph()->width() + cube->radicand()->width(), 1e-9);
    EXPECT_GE(cube->radicalShift(), 0);
}

TEST(MathConstructionTest, OverAndUnderlinesSitClearOfTheirContent) {
    const MTFontMathTable& t = table20();
    const auto over = child<MTLineDisplay>(typeset(QStringLiteral("\\overline{x}")), 0);
    ASSERT_TRUE(over);
    EXPECT_NEAR(over->lineShiftUp(), over->inner()->ascent() + t.overbarVerticalGap(), 1e-9);
    EXPECT_EQ(over->inner()->position(), over->position());
    const auto under = child<MTLineDisplay>(typeset(QStringLiteral("\\underline{y}")), 0);
    ASSERT_TRUE(under);
    // The shift is measured upwards from the baseline for both kinds of line, so an underline has
    // a negative one: descent 4 and gap 3 give -7.
    EXPECT_NEAR(under->lineShiftUp(), -(under->inner()->descent() + t.underbarVerticalGap()), 1e-9);
}

TEST(MathConstructionTest, AccentsSitOverTheirLetter) {
    const MTFontPtr font = font20();
    const auto scripted = typeset(QStringLiteral("\\hat{x}^2"));
    ASSERT_EQ(scripted->subDisplays().size(), 1u) << tree(scripted);
    const auto accent = child<MTAccentDisplay>(scripted, 0);
    ASSERT_TRUE(accent);
    // The superscript went to the letter; the accent sits over the letter only.
    EXPECT_EQ(accent->accentee()->subDisplays().size(), 2u);
    EXPECT_EQ(accent->width(), accent->accentee()->width());
    // The hat stays low over the x, so the superscript is the top of the box, as high as without the hat.
    EXPECT_DOUBLE_EQ(accent->ascent(), typeset(QStringLiteral("x^2"))->ascent());
    const auto letter = child<MTCTLineDisplay>(accent->accentee(), 0);
    const MTFontMathTable& t = font->mathTable();
    // Each glyph has an attachment point measured from its own left edge, and the accent is moved
    // until the two meet. A letter's point at 6 and an accent's at 5 put the accent at x = 1.
    EXPECT_NEAR(accent->accent()->position().x(),
                t.getTopAccentAdjustment(letter->glyphs().front()) - t.getTopAccentAdjustment(accent->accent()->glyph()),
                1e-9);

    const auto wide = child<MTAccentDisplay>(typeset(QStringLiteral("\\hat{xy}")), 0);
    ASSERT_TRUE(wide);
    // Two letters offer no single attachment point, so the middle of their box stands in: width 20
    // and an accent point at 5 give 10 - 5 = 5.
    EXPECT_NEAR(wide->accent()->position().x(),
                wide->accentee()->width() / 2 - t.getTopAccentAdjustment(wide->accent()->glyph()), 1e-9);

    // With no accent character there is nothing to set over the letter, so a plain list is
    // expected in place of an accent display.
    auto empty = std::make_shared<MTAccent>(QString());
    empty->innerList = parse(QStringLiteral("z"));
    const auto bare = MTTypesetter::createLineForMathList(MTMathList::mathListWithAtomsArray({empty}), font,
                                                          MTLineStyle::Display);
    EXPECT_TRUE(child<MTMathListDisplay>(bare, 0)) << tree(bare);
}

TEST(MathConstructionTest, StacksUseTheirGapRules) {
    const MTFontMathTable& t = table20();
    const auto overset = child<MTStackDisplay>(typeset(QStringLiteral("\\overset{a}{=}")), 0);
    ASSERT_TRUE(overset && overset->over());
    const double listGap = overset->over()->position().y() - overset->base()->ascent() - overset->over()->descent();
    // The gap must meet two minimums: the clear space itself and the rise of the upper baseline.
    // With a minimum gap of 2, a rise of 4 and a descent of 1, the result is max(2, 4 - 1) = 3.
    EXPECT_NEAR(listGap, std::max(t.upperLimitGapMin(), t.upperLimitBaselineRiseMin() - overset->over()->descent()),
                1e-9);

    const auto arrow = child<MTStackDisplay>(typeset(QStringLiteral("\\overrightarrow{x}")), 0);
    ASSERT_TRUE(arrow && arrow->over()) << tree(typeset(QStringLiteral("\\overrightarrow{x}")));
    const double arrowGap = arrow->over()->position().y() - arrow->base()->ascent() - arrow->over()->descent();
    // A stretched arrow follows one minimum gap; the baseline rise used for \overset plays no
    // part.
    EXPECT_NEAR(arrowGap, t.stretchStackGapAboveMin(), 1e-9);
    // Wider than the letter: the stack takes the arrow's width and centres the letter.
    EXPECT_EQ(arrow->width(), arrow->over()->width());
    EXPECT_NEAR(arrow->base()->position().x(), (arrow->width() - arrow->base()->width()) / 2, 1e-9);

    const auto brace = child<MTStackDisplay>(typeset(QStringLiteral("\\overbrace{a+b+c+d}")), 0);
    ASSERT_TRUE(brace && brace->over());
    EXPECT_GE(brace->over()->width(), brace->base()->width());
}

TEST(MathConstructionTest, TableRowsAndColumns) {
    const auto display = typeset(QStringLiteral("\\begin{matrix} a & b \\\\ c & d & e \\end{matrix}"));
    const auto table = child<MTMathListDisplay>(display, 0);
    ASSERT_TRUE(table) << tree(display);
    ASSERT_EQ(table->subDisplays().size(), 2u);
    const auto first = child<MTMathListDisplay>(table, 0);
    const auto second = child<MTMathListDisplay>(table, 1);
    // The rows are ragged, and the shorter one is not filled up with an empty cell.
    EXPECT_EQ(first->subDisplays().size(), 2u);
    EXPECT_EQ(second->subDisplays().size(), 3u);
    // Small rows: baselines 1.2 × size apart (no openup in a matrix).
    EXPECT_NEAR(first->position().y() - second->position().y(), 24, 1e-9);
    // Columns line up across rows (cells are centred in their column).
    const auto centre = [](const MTMathListDisplayPtr& cell) { return cell->position().x() + cell->width() / 2; };
    // Compares b with d. Their widths may differ, so their left edges need not agree, but their
    // centres must.
    EXPECT_NEAR(centre(child<MTMathListDisplay>(first, 1)), centre(child<MTMathListDisplay>(second, 1)), 1e-9);

    const auto one = child<MTMathListDisplay>(typeset(QStringLiteral("\\begin{matrix} x \\end{matrix}")), 0);
    ASSERT_TRUE(one);
    // The row's baseline is moved to bring its middle onto the axis: ascent 14, descent 6 and axis
    // 5 put it at 5 - 4 = 1.
    const auto row = child<MTMathListDisplay>(one, 0);
    // Centred on the axis: (top + bottom) / 2 is the axis height.
    EXPECT_NEAR(row->position().y() + (row->ascent() - row->descent()) / 2, table20().axisHeight(), 1e-9);
}

} // namespace

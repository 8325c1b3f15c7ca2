// The display tree's own rules: metrics of composite displays, moving children along, colours
// handed down, and the local background.
#include "math/render/MTConstructionDisplays.h"
#include "math/render/MTDisplay.h"
#include "math/render/MTGlyphDisplays.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vontel::math;

namespace {

// A display of given metrics, standing in for any child.
MTDisplayPtr box(double ascent, double descent, double width, QPointF position = {}) {
    auto display = std::make_shared<MTDisplay>();
    display->setAscent(ascent);
    display->setDescent(descent);
    display->setWidth(width);
    display->setPosition(position);
    return display;
}

// The children arrive with their positions set, relative to this list. The one-atom range also
// suits lists used as parts of a fraction.
MTMathListDisplayPtr list(std::vector<MTDisplayPtr> children) {
    return std::make_shared<MTMathListDisplay>(std::move(children), MTRange{0, 1});
}

TEST(MathDisplayTest, ListMetricsComeFromTheChildrenAndNeverGoNegative) {
    struct Case {
        const char* name;
        std::vector<MTDisplayPtr> children;
        double ascent, descent, width;
    };
    // The rules behind the numbers: ascent is the highest y + ascent, descent the largest descent
    // - y, width the furthest x + width, and each stops at 0. A box at y = -6 with ascent 2 and
    // descent 3 has its top at -4, which counts as 0, and a descent of 9. At x = -5 a width of 3
    // ends at -2, so the list's width is 0.
    const std::vector<Case> cases = {
        {"empty", {}, 0, 0, 0},
        {"one child", {box(10, 2, 5, {3, 0})}, 10, 2, 8},
        {"all below the baseline", {box(2, 3, 4, {0, -6})}, 0, 9, 4},
        {"all above the baseline", {box(2, 1, 4, {0, 6})}, 8, 0, 4},
        {"negative x", {box(1, 1, 3, {-5, 0})}, 1, 1, 0},
        {"widest right edge", {box(1, 1, 3, {-5, 0}), box(1, 1, 2, {4, 0})}, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto display = list(c.children);
        EXPECT_EQ(display->ascent(), c.ascent);
        EXPECT_EQ(display->descent(), c.descent);
        EXPECT_EQ(display->width(), c.width);
    }
}

TEST(MathDisplayTest, LargeOperatorLimitsAddOnlyWhatIsPresent) {
    const auto nucleus = box(10, 4, 8);
    // The last two arguments are the sideways shift of the limits and the extra padding outside
    // them. Only a lower limit is given, so the padding of 2 may show in the descent, 11.5 in all,
    // but not in the ascent.
    MTLargeOpLimitsDisplay none(nucleus, nullptr, list({box(3, 1, 20)}), 0, 2);
    none.setLowerLimitGap(1.5);
    EXPECT_EQ(none.ascent(), 10);                   // no upper limit: no padding, no gap
    EXPECT_EQ(none.descent(), 4 + 2 + 1.5 + 1 + 3); // lower limit with padding and gap
    EXPECT_EQ(none.width(), 20);

    MTLargeOpLimitsDisplay upper(box(10, 4, 8), list({box(3, 1, 6)}), nullptr, 1, 0);
    upper.setUpperLimitGap(2);
    upper.setPosition({100, 50});
    EXPECT_EQ(upper.descent(), 4);
    // Operator ascent, limit ascent, gap and limit descent: 16 in all, as the padding is 0 here.
    EXPECT_EQ(upper.ascent(), 10 + 3 + 2 + 1);
    // x is the stack's 100, the shift of 1 and half the difference in width, which makes 102. y is
    // the limit's baseline: 50 plus the operator's ascent, the gap and the limit's own descent,
    // which makes 63.
    EXPECT_EQ(upper.upperLimit()->position(), QPointF(100 + 1 + (8 - 6) / 2.0, 50 + 10 + 2 + 1));
    EXPECT_EQ(upper.nucleus()->position(), QPointF(100, 50));
}

TEST(MathDisplayTest, MovingAStackMovesItsPartsAlong) {
    // The parts are given positions relative to the stack. Moving it from the origin to (7, 3)
    // adds that offset to each one, so the upper part goes from (0, 8) to (7, 11).
    const auto base = list({box(5, 1, 10)});
    const auto over = box(2, 0, 10, {0, 8});
    const auto under = box(2, 0, 10, {1, -6});
    MTStackDisplay stack(base, over, under, MTRange{0, 1});
    stack.setPosition({7, 3});
    EXPECT_EQ(base->position(), QPointF(7, 3));
    EXPECT_EQ(over->position(), QPointF(7, 11));
    EXPECT_EQ(under->position(), QPointF(8, -3));
}

TEST(MathDisplayTest, FractionPlacesItsPartsByAlignment) {
    struct Case {
        quint64 alignment;
        double numeratorX;
    };
    // Alignment 0 centres the numerator, 1 sets it left and 2 sets it right. It is 6 wide over a
    // denominator of 12, so it moves in by 3, 0 or 6 from the fraction's x of 10.
    for (const Case c : {Case{0, 10 + 3}, Case{1, 10}, Case{2, 10 + 6}}) {
        SCOPED_TRACE(c.alignment);
        MTFractionDisplay fraction(list({box(4, 1, 6)}), list({box(3, 2, 12)}), {}, MTRange{0, 1});
        fraction.setNumeratorAlignment(c.alignment);
        fraction.setNumeratorUp(8);
        fraction.setDenominatorDown(7);
        fraction.setPosition({10, 0});
        EXPECT_EQ(fraction.width(), 12);
        // Numerator shift 8 plus ascent 4. The descent below is the denominator's shift 7 plus its
        // descent 2.
        EXPECT_EQ(fraction.ascent(), 12);
        EXPECT_EQ(fraction.descent(), 9);
        EXPECT_EQ(fraction.numerator()->position(), QPointF(c.numeratorX, 8));
        EXPECT_EQ(fraction.denominator()->position(), QPointF(10, -7));
    }
}

TEST(MathDisplayTest, InnerMetricsSpanDelimitersAndContent) {
    // The right delimiter is absent and 5 is the atom's index, which becomes a range of length 1.
    // Height and depth come from the taller delimiter, the width from 2 + 10, and the content
    // starts after the delimiter at 1 + 2.
    MTInnerDisplay inner(list({box(4, 1, 10)}), box(6, 3, 2), nullptr, 5);
    EXPECT_EQ(inner.range(), (MTRange{5, 1}));
    EXPECT_EQ(inner.ascent(), 6);
    EXPECT_EQ(inner.descent(), 3);
    EXPECT_EQ(inner.width(), 12);
    inner.setPosition({1, 2});
    EXPECT_EQ(inner.leftDelimiter()->position(), QPointF(1, 2));
    EXPECT_EQ(inner.inner()->position(), QPointF(3, 2));
}

TEST(MathDisplayTest, LocalColoursWinOverTheColourHandedDown) {
    const auto nested = list({box(1, 1, 1)});
    const auto coloured = list({nested});
    coloured->setLocalTextColor(QColor(Qt::red));
    const auto plain = box(1, 1, 1);
    const auto root = list({coloured, plain});
    // Sets green on the whole tree from the top. At the list with its own colour red takes over,
    // and from there red is what gets handed on, so the nested list and its box turn red without a
    // colour of their own.
    root->setTextColor(QColor(Qt::green));
    EXPECT_EQ(plain->textColor(), QColor(Qt::green));
    EXPECT_EQ(coloured->textColor(), QColor(Qt::red));
    EXPECT_EQ(nested->textColor(), QColor(Qt::red));
    EXPECT_EQ(nested->subDisplays().front()->textColor(), QColor(Qt::red));
}

TEST(MathDisplayTest, LocalBackgroundFillsExactlyTheDisplayBounds) {
    const auto child = box(4, 2, 6, {3, 1});
    child->setLocalBackgroundColor(QColor(Qt::red));
    // Bounds use y up and start at the bottom edge: 1 - 2 = -1, with a height of 4 + 2.
    EXPECT_EQ(child->displayBounds(), QRectF(3, -1, 6, 6));
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.translate(0, 10); // the baseline
        // Drawn through a parent list, so the child's own position has to be applied on the way.
        list({child})->draw(painter);
    }
    // Painter rows: top = 10 − (1 + 4) = 5, bottom = 10 − (1 − 2) = 11; columns 3 to 9.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The ranges are half open, 6 columns by 6 rows. Without antialiasing a pixel is
            // either fully red or untouched, so exact comparison works.
            const bool inside = x >= 3 && x < 9 && y >= 5 && y < 11;
            ASSERT_EQ(image.pixelColor(x, y) == QColor(Qt::red), inside) << x << "," << y;
        }
}

TEST(MathDisplayTest, FractionWithoutRuleDrawsNoLine) {
    // Plain boxes paint nothing, so any ink in the image comes from the rule.
    auto wide = std::make_shared<MTFractionDisplay>(list({box(1, 0, 10)}), list({box(1, 0, 10)}), QPointF(0, 0),
                                                    MTRange{0, 1});
    for (double thickness : {0.0, 2.0}) {
        SCOPED_TRACE(thickness);
        wide->setLineThickness(thickness);
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(0, 6);
            wide->draw(painter);
        }
        // Column 5 is the middle of the 10 pt width and row 6 begins at the baseline, where the
        // rule is drawn.
        EXPECT_EQ(image.pixelColor(5, 6) != QColor(Qt::white), thickness > 0);
    }
}

TEST(MathDisplayTest, TextDisplayOfNoTextIsEmpty) {
    // All three metrics must be 0: a font has an ascent even when there is no text, and it must
    // not show up here.
    MTTextDisplay display(QString(), MTTextStyle::Plain, QFont(), MTRange{0, 1});
    EXPECT_EQ(display.width(), 0);
    EXPECT_EQ(display.ascent(), 0);
    EXPECT_EQ(display.descent(), 0);
}

TEST(MathDisplayTest, MismatchedGlyphListsAreRefused) {
    // Every glyph needs its own offset: two glyphs with one offset are refused, and so is one
    // glyph with none.
    EXPECT_THROW(MTGlyphConstructionDisplay({1, 2}, {0.f}, nullptr), std::exception);
    EXPECT_THROW(MTHorizontalGlyphAssemblyDisplay({1}, {}, nullptr, MTRange{}), std::exception);
    // A fraction stands for a single atom, so a range of length 2 is refused.
    EXPECT_THROW(MTFractionDisplay(list({}), list({}), {}, MTRange{0, 2}), std::exception);
}

} // namespace

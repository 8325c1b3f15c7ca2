// The math label and the widget-free formula: defaults, parse errors, sizes with insets, placement
// by alignment, drawing offscreen, and the formula cache.
#include "LogCapture.h"
#include "MathRenderTestSupport.h"

#include "math/render/MTFormula.h"
#include "math/render/MTMathUILabel.h"
#include "math/render/MTPlatformExtensions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vontel::math;
using namespace vontel::math::test;

namespace {

// Counts any pixel that is not fully transparent, so it tells something only about an image that
// was cleared to transparent before drawing.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The image takes the widget's current size, so callers resize first. With DrawChildren alone the
// window background is left out, and any ink comes from the widget's own painting or its children.
QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(MathLabelTest, NewLabelHasThePartsDefaults) {
    MTMathUILabel label;
    EXPECT_EQ(label.fontSize(), 20);
    EXPECT_EQ(label.contentInsets(), MTEdgeInsets{});
    EXPECT_EQ(label.labelMode(), 0u);
    EXPECT_EQ(label.currentStyle(), MTLineStyle::Display);
    EXPECT_EQ(label.textAlignment(), 0u);
    EXPECT_EQ(label.textColor(), QColor(Qt::black));
    EXPECT_EQ(backgroundColor(label).alpha(), 0);
    EXPECT_TRUE(label.displayErrorInline());
    // With no formula and zero insets nothing is left to measure.
    EXPECT_EQ(label.sizeHint(), QSize(0, 0));
    EXPECT_EQ(label.font(), MTFontManager::fontManager().defaultFont());
    // The display list comes from layout, so a new label has none yet.
    EXPECT_FALSE(label.displayList());
}

TEST(MathLabelTest, ParseErrorsShowInlineOnlyWhenAskedWhenTheTextIsSet) {
    MTMathUILabel label;
    label.resize(200, 40);
    label.setContentInsets({1, 2, 3, 4});
    label.setLatex(QStringLiteral("\\nosuchcommand"));
    ASSERT_TRUE(label.error());
    EXPECT_FALSE(label.mathList());
    // Insets run top, left, bottom, right: width 2 + 4 = 6 and height 1 + 3 = 4. The error text
    // adds nothing to the size.
    EXPECT_EQ(label.sizeThatFits({}), QSizeF(6, 4));
    // isHidden() is used because isVisible() would be false in any case: the parent label is never
    // shown on screen.
    EXPECT_FALSE(label.errorLabel().isHidden());
    EXPECT_EQ(label.errorLabel().text(), label.error()->localizedDescription);
    // Error text can quote the formula, so it must not be interpreted as rich text.
    EXPECT_EQ(label.errorLabel().textFormat(), Qt::PlainText);

    // Turning inline errors off shows its effect only with the next text.
    label.setDisplayErrorInline(false);
    EXPECT_FALSE(label.errorLabel().isHidden());
    // The same text again still has to take effect; a shortcut for unchanged text in setLatex
    // would leave the error showing.
    label.setLatex(QStringLiteral("\\nosuchcommand"));
    EXPECT_TRUE(label.errorLabel().isHidden());

    label.setDisplayErrorInline(true);
    label.setLatex(QStringLiteral("\\sqrt{"));
    EXPECT_FALSE(label.errorLabel().isHidden());
    // A formula that parses clears both the error and the inline label left by the previous one.
    label.setLatex(QStringLiteral("x+1"));
    EXPECT_FALSE(label.error());
    EXPECT_TRUE(label.mathList());
    EXPECT_TRUE(label.errorLabel().isHidden());
}

// The label keeps the very list it was given, and its text is generated from that list rather than
// remembered from the string parsed here.
TEST(MathLabelTest, MathListSetDirectlyBecomesItsLatex) {
    MTMathUILabel label;
    const auto list = parse(QStringLiteral("x^{2}"));
    label.setMathList(list);
    EXPECT_EQ(label.mathList(), list);
    EXPECT_EQ(label.latex(), MTMathListBuilder::mathListToString(list));
}

TEST(MathLabelTest, SizeIsTheFormulaPlusTheInsets) {
    MTMathUILabel label;
    label.setLatex(QStringLiteral("\\frac{a}{b}+c"));
    // Measured while the insets are still zero, so the later difference is the insets alone: 3 + 5
    // = 8 across and 2 + 4 = 6 down.
    const QSizeF bare = label.sizeThatFits({});
    label.setContentInsets({2, 3, 4, 5});
    const QSizeF inset = label.sizeThatFits({});
    EXPECT_DOUBLE_EQ(inset.width(), bare.width() + 8);
    EXPECT_DOUBLE_EQ(inset.height(), bare.height() + 6);
    // Typeset apart from the label, this matches only while the helper uses the same font size and
    // line style as a new label.
    const auto display = typeset(QStringLiteral("\\frac{a}{b}+c"));
    EXPECT_DOUBLE_EQ(bare.width(), display->width());
    EXPECT_DOUBLE_EQ(bare.height(), display->ascent() + display->descent());
    // Rounded up to whole pixels so that no part of the formula is cut off: a width of 40.2 would
    // ask for 41.
    EXPECT_EQ(label.sizeHint(), QSize(int(std::ceil(inset.width())), int(std::ceil(inset.height()))));

    // Text mode sets the fraction smaller.
    label.setLabelMode(1);
    EXPECT_LT(label.sizeThatFits({}).height(), inset.height());
}

TEST(MathLabelTest, AlignmentAndVerticalCentringPlaceTheBaseline) {
    MTMathUILabel label;
    label.resize(100, 50);
    label.setLatex(QStringLiteral("x"));
    // The widget is never shown, so layout is run by hand; this is what creates the display list.
    label.layoutSubviews();
    const auto display = label.displayList();
    ASSERT_TRUE(display);
    const double w = display->width();
    // The 10 is half the default font size of 20, the least height used for centring.
    const double content = std::max(display->ascent() + display->descent(), 10.0);
    // The position is measured upwards from the bottom edge: half of the spare height, then the
    // descent to reach the baseline. With a content height of 10 that is 20 plus the descent.
    const double y = (50 - content) / 2 + display->descent();
    struct Case {
        quint32 alignment;
        double x;
    };
    // Alignments 0, 1 and 2 are left, centre and right; 7 stands for an unknown value, which falls
    // back to left.
    for (const Case c : {Case{0, 0}, Case{1, (100 - w) / 2}, Case{2, 100 - w}, Case{7, 0}}) {
        SCOPED_TRACE(c.alignment);
        label.setTextAlignment(c.alignment);
        label.layoutSubviews();
        EXPECT_NEAR(label.displayList()->position().x(), c.x, 1e-9);
        EXPECT_NEAR(label.displayList()->position().y(), y, 1e-9);
    }
    // A formula shorter than half the size is centred as if it were that tall.
    label.setLatex(QStringLiteral("-"));
    label.layoutSubviews();
    const auto dash = label.displayList();
    // Makes sure that the minimum height is really in play; a taller formula would test the
    // ordinary case again.
    ASSERT_LT(dash->ascent() + dash->descent(), 10);
    EXPECT_NEAR(dash->position().y(), (50 - 10) / 2.0 + dash->descent(), 1e-9);
}

TEST(MathLabelTest, DrawsTheFormulaInItsColourAndNothingWithoutOne) {
    MTMathUILabel label;
    label.setLatex(QStringLiteral("x^2+\\frac{1}{2}"));
    label.setTextColor(QColor(0, 128, 0));
    label.resize(label.sizeHint() + QSize(10, 10));
    const QImage drawn = render(label);
    bool green = false;
    // Looks for one pixel in the exact colour, which takes full coverage: smoothed edges are
    // partly transparent and do not match.
    for (int y = 0; y < drawn.height() && !green; ++y)
        for (int x = 0; x < drawn.width() && !green; ++x)
            green = QColor::fromRgba(drawn.pixel(x, y)) == QColor(0, 128, 0);
    EXPECT_TRUE(green);

    MTMathUILabel empty;
    empty.resize(60, 30);
    EXPECT_FALSE(hasInk(render(empty)));
    // With inline errors off the label may paint a formula's source, so this checks that a null
    // text paints nothing, not even the delimiters.
    empty.setDisplayErrorInline(false);
    empty.setLatex(QString());
    EXPECT_FALSE(hasInk(render(empty)));
}

// With inline errors off (as the Markdown views set it), a formula that does not parse is not lost:
// the label shows its source with delimiters, sized to it, and logs the error once.
TEST(MathLabelTest, WithInlineErrorsOffAFormulaThatDoesNotParseShowsItsSource) {
    vontel::test::LogCapture log;
    // Mode 0 wraps the source in display delimiters and mode 1 in inline ones. The second row also
    // shows that line breaks in the source become spaces.
    struct Case {
        const char* latex;
        quint32 mode;
        const char* shown;
        const char* error;
    };
    const Case cases[] = {
        {"\\lVert x \\rVert", 0, "\\[\\lVert x \\rVert\\]", "Invalid command \\lVert"},
        {"\\begin{align*}\na &= b\n\\end{align*}", 0, "\\[\\begin{align*} a &= b \\end{align*}\\]",
         "Unknown environment: align*"},
        {"a \\: b", 1, "\\(a \\: b\\)", "Invalid command \\:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latex);
        MTMathUILabel label;
        label.setDisplayErrorInline(false);
        label.setLabelMode(c.mode);
        label.setContentInsets({1, 2, 3, 4});
        label.setTextColor(QColor(0, 128, 0));
        const QString latex = QString::fromUtf8(c.latex);
        // Set twice on purpose: the same failure must not be logged a second time.
        label.setLatex(latex);
        label.setLatex(latex);
        ASSERT_TRUE(label.error());
        EXPECT_EQ(label.error()->localizedDescription, QString::fromUtf8(c.error));
        EXPECT_TRUE(label.errorLabel().isHidden());
        EXPECT_EQ(label.shownSource(), QString::fromUtf8(c.shown));
        const QSizeF size = label.sizeThatFits({});
        // A rough lower bound that does not depend on the exact text font: 6 for the left and
        // right insets plus 5 pixels for each character.
        EXPECT_GT(size.width(), 6 + label.shownSource().size() * 5);
        EXPECT_GT(size.height(), 4 + 10);
        label.resize(label.sizeHint());
        const QImage drawn = render(label);
        bool inked = false;
        // Looser than an exact colour match: any pixel with green and no red counts, so thin
        // strokes with smoothed edges are enough.
        for (int y = 0; y < drawn.height() && !inked; ++y)
            for (int x = 0; x < drawn.width() && !inked; ++x)
                inked = qAlpha(drawn.pixel(x, y)) > 0 && qGreen(drawn.pixel(x, y)) > 0 && qRed(drawn.pixel(x, y)) == 0;
        EXPECT_TRUE(inked);
        // Strips the two-character delimiter from each end, as the log holds the bare source: the
        // 10 characters shown for the last row leave the 6 of the formula. Filtering by it keeps
        // the rows apart, since one capture serves them all.
        const QString logged = label.shownSource().mid(2, label.shownSource().size() - 4);
        EXPECT_EQ(log.lines().filter(logged).size(), 1) << log.lines().join(u'\n').toStdString();
        // value(0) yields an empty string when nothing matched, so a missing line fails the check
        // instead of going out of range.
        EXPECT_TRUE(log.lines().filter(logged).value(0).contains(QString::fromUtf8(c.error)));

        // A formula that parses again shows no source.
        label.setLatex(QStringLiteral("x"));
        EXPECT_TRUE(label.shownSource().isEmpty());
    }
}

TEST(MathLabelTest, NoFontGivenKeepsTheLabelsFont) {
    vontel::test::LogCapture log;
    MTMathUILabel label;
    const MTFontPtr before = label.font();
    // A null font is ignored, so the label has a font to resize in the next step.
    label.setFont(nullptr);
    EXPECT_EQ(label.font(), before);
    label.setFontSize(14);
    EXPECT_EQ(label.font()->fontSize(), 14);
}

// Equal pointers mean that the cached layout was reused. Text, size, line style and colour are all
// part of the key, and changing one of them must give another object.
TEST(MathFormulaTest, LaidOutOncePerKeyAndDrawnAnywhere) {
    MTFormula::clearCache();
    const auto first = MTFormula::layout(QStringLiteral("\\sum_{i=1}^n i"), 16, MTLineStyle::Text, Qt::black);
    const auto again = MTFormula::layout(QStringLiteral("\\sum_{i=1}^n i"), 16, MTLineStyle::Text, Qt::black);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, MTFormula::layout(QStringLiteral("\\sum_{i=1}^n i"), 16, MTLineStyle::Display, Qt::black));
    EXPECT_NE(first, MTFormula::layout(QStringLiteral("\\sum_{i=1}^n i"), 16, MTLineStyle::Text, Qt::red));
    EXPECT_NE(first, MTFormula::layout(QStringLiteral("\\sum_{i=1}^n i"), 18, MTLineStyle::Text, Qt::black));
    ASSERT_FALSE(first->isEmpty());
    EXPECT_GT(first->width(), 0);

    QImage image(int(first->width()) + 20, int(first->ascent() + first->descent()) + 20,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that painting has ended before the image is read.
        QPainter painter(&image);
        // The point is the left end of the baseline, so adding the ascent puts the top of the
        // formula 10 pixels below the edge.
        first->draw(painter, QPointF(10, 10 + first->ascent()));
    }
    EXPECT_TRUE(hasInk(image));
    // Drawing elsewhere must not move the display, because the cache hands the same formula to
    // other callers.
    EXPECT_EQ(first->display()->position(), QPointF(0, 0));

    // A failed parse still gives an object, empty and carrying its error, so callers test
    // isEmpty() or error() rather than the pointer.
    const auto broken = MTFormula::layout(QStringLiteral("\\frac{"), 16, MTLineStyle::Text, Qt::black);
    EXPECT_TRUE(broken->isEmpty());
    ASSERT_TRUE(broken->error());
    EXPECT_EQ(broken->size(), QSizeF(0, 0));
}

TEST(MathFormulaTest, CacheKeepsTheMostRecentlyUsed) {
    MTFormula::clearCache();
    const auto kept = MTFormula::layout(QStringLiteral("k"), 16, MTLineStyle::Text, Qt::black);
    // Holding this pointer keeps the old object alive, so a new layout cannot reuse its address;
    // the inequality at the end therefore proves that the entry was laid out again.
    const auto dropped = MTFormula::layout(QStringLiteral("d"), 16, MTLineStyle::Text, Qt::black);
    for (qsizetype i = 0; i < MTFormula::kCacheCapacity; ++i) {
        MTFormula::layout(QStringLiteral("x_{%1}").arg(i), 16, MTLineStyle::Text, Qt::black);
        // Each hit makes k recent again, while d is never touched and falls out as the new
        // formulas fill the cache. The interval has to stay below the capacity, or k would be
        // dropped between two hits.
        if (i % 64 == 0) {
            ASSERT_EQ(MTFormula::layout(QStringLiteral("k"), 16, MTLineStyle::Text, Qt::black), kept);
        }
    }
    EXPECT_EQ(MTFormula::layout(QStringLiteral("k"), 16, MTLineStyle::Text, Qt::black), kept);
    EXPECT_NE(MTFormula::layout(QStringLiteral("d"), 16, MTLineStyle::Text, Qt::black), dropped);
}

} // namespace

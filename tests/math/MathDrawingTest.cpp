// Drawing formulas offscreen: ink stays inside the measured box, colours reach the pixels, and an
// empty list draws nothing.
#include "ChineseForms.h"
#include "MathRenderTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace vontel::math;
using namespace vontel::math::test;

namespace {

// Empty pixels on every side, so ink that leaves the measured box still lands in the image and can
// be seen.
constexpr int kMargin = 20;

struct Drawn {
    QImage image;
    QRect ink; // painted pixels
    QRectF box; // the measured box in image pixels
};

Drawn draw(const MTMathListDisplay& display) {
    // Sizes are rounded up before the margins are added: a width of 30.2 gives 31 + 40 = 71
    // pixels.
    const int width = int(std::ceil(display.width())) + 2 * kMargin;
    const int height = int(std::ceil(display.ascent() + display.descent())) + 2 * kMargin;
    Drawn drawn{QImage(width, height, QImage::Format_ARGB32_Premultiplied), QRect(), QRectF()};
    drawn.image.fill(Qt::transparent);
    // Image rows count down from the top, so the baseline lies one ascent below the margin, and
    // the box computed later has its top at kMargin.
    const double baseline = kMargin + display.ascent();
    {
        // The painter has to be finished before the pixels are read, which the surrounding block
        // sees to.
        QPainter painter(&drawn.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(kMargin, baseline);
        display.draw(painter);
    }
    drawn.box = QRectF(kMargin, baseline - display.ascent(), display.width(), display.ascent() + display.descent());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (qAlpha(drawn.image.pixel(x, y)) > 0) {
                const QRect pixel(x, y, 1, 1);
                // The first painted pixel replaces the null rectangle and later ones widen it. A
                // rectangle that is still null at the end therefore means nothing was drawn. Even
                // the faintest antialiased pixel counts as ink.
                drawn.ink = drawn.ink.isNull() ? pixel : drawn.ink.united(pixel);
            }
    return drawn;
}

TEST(MathDrawingTest, InkStaysInsideTheMeasuredBox) {
    for (const char* latex : {"x+y=z", "x^2+y^2=z^2", "a_i^2", "e^{i\\pi}+1=0", "\\alpha\\beta\\gamma",
                              "f(x)=\\text{if }x", "\\mathbf{v}\\cdot\\mathbb{R}^n", "12345", "\\color{#ff0000}{x}y",
                              // Constructions draw their parts at their own places inside nested lists.
                              "x^{\\frac{a}{\\sqrt[3]{b}}}", "\\hat{x}^2 + \\widehat{xy}_1", "\\sum_{i=1}^{n} i^2",
                              "\\int_0^1 x", "\\left(\\frac{1}{\\frac{2}{3}}\\right)^2", "\\overline{ab}\\,\\underline{cy}",
                              "y^{\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}}", "\\overbrace{a+b}^{n}", "x^{A\\overset{f}{\\to}B}",
                              "\\Big( x^{\\big[ y \\big]} \\Big)"}) {
        SCOPED_TRACE(latex);
        const auto display = typeset(QString::fromLatin1(latex));
        ASSERT_TRUE(display);
        const Drawn drawn = draw(*display);
        ASSERT_FALSE(drawn.ink.isNull()) << "nothing drawn";
        // Antialiasing may touch the pixel next to an edge.
        const QRectF allowed = drawn.box.adjusted(-1.5, -1.5, 1.5, 1.5);
        EXPECT_TRUE(allowed.contains(QRectF(drawn.ink))) << "ink " << drawn.ink.x() << "," << drawn.ink.y() << " "
                                                         << drawn.ink.width() << "x" << drawn.ink.height() << " box "
                                                         << drawn.box.x() << "," << drawn.box.y() << " "
                                                         << drawn.box.width() << "x" << drawn.box.height();
        // And the box is not much larger than the ink.
        EXPECT_LT(drawn.box.height() - drawn.ink.height(), 3);
    }
}

TEST(MathDrawingTest, EveryPartMovesWithTheFormula) {
    // Parts are drawn relative to the list they are in: the formula moved by whole points, and the
    // painter moved back, gives the same pixels.
    const auto render = [](const MTMathListDisplay& display, const QPointF& painterShift) {
        // A fixed size, not one fitted to the formula, so that both renderings can be compared
        // pixel by pixel.
        QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(QPointF(kMargin, 80) + painterShift);
        display.draw(painter);
        return image;
    };
    // Each construction sits in a superscript, inside a nested list. A part that ignored the
    // position of its enclosing lists would stay behind when the formula moves.
    for (const char* latex : {"x^{\\hat{y}}", "x^{\\frac{a}{\\sqrt[3]{b}}}", "x^{\\sum_{i}^{n}}", "x^{\\left(y\\right)}",
                              "x^{\\overline{a}\\underline{b}}", "x^{\\begin{matrix}a\\\\b\\end{matrix}}",
                              "x^{\\overbrace{ab}}", "x^{\\color{#ff0000}{y}\\text{t}}", "x^{\\int}", "x^{\\big(}"}) {
        SCOPED_TRACE(latex);
        const auto display = typeset(QString::fromLatin1(latex));
        ASSERT_TRUE(display);
        const QImage still = render(*display, QPointF());
        display->setPosition(QPointF(13, 7)); // y up: 7 points higher
        // The painter's y points down, so 7 rows down cancel the 7 points up, and -13 cancels the
        // move to the right. Whole numbers keep the antialiasing the same; a fraction of a pixel
        // would change the edges.
        const QImage moved = render(*display, QPointF(-13, 7));
        EXPECT_TRUE(still == moved);
    }
}

TEST(MathDrawingTest, EmptyListDrawsNothing) {
    const auto display = typeset(QString());
    // The display must exist even for no input, since it is dereferenced here. Its metrics are 0,
    // so the image is only the margins, 40 by 40 pixels.
    const Drawn drawn = draw(*display);
    EXPECT_TRUE(drawn.ink.isNull());
}

TEST(MathDrawingTest, TextColourAndLocalColourReachThePixels) {
    const auto display = typeset(QStringLiteral("x\\color{#ff0000}{y}"));
    // Set on the whole formula after parsing; the y keeps its local red and the x takes the blue.
    display->setTextColor(QColor(0, 0, 255));
    const Drawn drawn = draw(*display);
    bool blue = false;
    bool red = false;
    for (int y = 0; y < drawn.image.height(); ++y)
        for (int x = 0; x < drawn.image.width(); ++x) {
            const QColor c = QColor::fromRgba(drawn.image.pixel(x, y));
            // Looks at fully covered pixels only. Antialiased edges are partly transparent, and
            // their stored colour may be rounded away from the exact value.
            if (c.alpha() == 255 && c == QColor(0, 0, 255))
                blue = true;
            if (c.alpha() == 255 && c == QColor(255, 0, 0))
                red = true;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
}

} // namespace

namespace {

// Han characters in \text{} take the interface language's forms: drawn as the face of that
// language draws them, which for 這 differs between Traditional and Simplified.
TEST(MathDrawingTest, ChineseTextTakesTheInterfaceLanguagesForms) {
    // Slot 0 keeps the Traditional image and slot 1 the Simplified one. Other languages in the
    // table have their fonts checked but their images dropped.
    QImage drawnIn[2];
    for (const vontel::test::LanguageFace& c : vontel::test::kLanguageFaces) {
        SCOPED_TRACE(vontel::rawValue(c.language).toStdString());
        // Lives until the end of the iteration, so both the font lookup and the drawing below
        // happen under this language.
        const vontel::test::ScopedInterfaceLanguage language(c.language);
        for (MTTextStyle style : {MTTextStyle::Plain, MTTextStyle::Bold, MTTextStyle::Typewriter})
            EXPECT_EQ(vontel::test::chineseFaceOf(MTFontManager::textFontForStyle(style, 20)), c.face)
                << "style " << int(style);
        // Typeset again for each language, so the font is chosen after the switch and not carried
        // over from an earlier round.
        const QImage image = draw(*typeset(QStringLiteral("\\text{這快}"))).image;
        if (c.language == vontel::AppLanguage::zhHant)
            drawnIn[0] = image;
        else if (c.language == vontel::AppLanguage::zhHans)
            drawnIn[1] = image;
    }
    EXPECT_NE(drawnIn[0], drawnIn[1]) << "a formula's text is drawn in the forms of its language";
}

} // namespace

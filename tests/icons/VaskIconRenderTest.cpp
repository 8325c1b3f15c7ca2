/*
 * Renders icons into bitmaps and checks individual pixels or sums of alpha. Most tests go through
 * nsImage() or platformImage(), then render() or the QIcon; the painter tests at the end call
 * VaskIconPainter directly with layers made by hand. Many use 48 points, where a grid unit is two
 * pixels and the default line is 2.5 pixels wide. Templates take their colour from the application
 * palette, so tests that check that colour hold a PaletteScope while they render.
 */
#include "IconTestSupport.h"

#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <cmath>
#include <limits>

using namespace vontel::icons;
using namespace vontel::icons::test;

namespace {

// Opaque and unlike the black used by draw(), so a pixel of this colour must have come from the
// palette.
constexpr QRgb kTextColor = qRgb(0x12, 0x34, 0x56);

// Gives the application a recognisable text colour for the duration of a test.
class PaletteScope {
public:
    // Saves the palette before changing it. Active and Inactive get the same text colour, so the
    // result does not depend on which of the two is read, while the disabled and highlighted
    // colours differ so that the icon modes can be told apart.
    PaletteScope() : m_saved(QGuiApplication::palette()) {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(kTextColor));
        palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(kTextColor));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x99, 0x99, 0x99));
        palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
        QGuiApplication::setPalette(palette);
    }
    // Restoring in the destructor also covers a test that leaves early through ASSERT, so later
    // tests see the original palette.
    ~PaletteScope() { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

// The default tint is black, which makes the image independent of the palette. An empty
// strokeWidth selects the default line, which grows with the size.
QImage draw(VaskIcon icon, double size, VaskIconWeight weight = VaskIconWeight::outline,
            std::optional<double> strokeWidth = std::nullopt, std::optional<QColor> tint = QColor(Qt::black)) {
    return nsImage(icon, size, weight, strokeWidth, tint, std::nullopt).render();
}

// Compares each channel, alpha included, to absorb rounding in blending and colour conversion.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string show(QColor c) { return c.name(QColor::HexArgb).toStdString(); }

class IconInk : public ::testing::TestWithParam<VaskIcon> {};

// At the default line width no ink reaches the outermost pixels: the live area plus half a line
// stays inside the canvas.
TEST_P(IconInk, EveryWeightDrawsInsideItsCanvas) {
    // Weights the icon lacks are drawn too; they fall back to the outline and must stay inside the
    // canvas as well.
    for (VaskIconWeight weight : kAllVaskIconWeights) {
        SCOPED_TRACE(rawValue(weight).toStdString());
        for (int size : {24, 48}) {
            const QImage image = draw(GetParam(), size, weight);
            ASSERT_EQ(image.size(), QSize(size, size));
            // One grid unit in pixels: 1 at size 24 and 2 at size 48.
            const int margin = size / 24;
            // At least one per cent of the canvas must be inked, which is 5.76 pixels at 24 and
            // 23.04 at 48. Without this an empty image would pass the edge check.
            EXPECT_GT(inkArea(image), size * size / 100.0) << "draws next to nothing at " << size;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (x < margin || y < margin || x >= size - margin || y >= size - margin) {
                        ASSERT_EQ(alphaAt(image, x, y), 0) << "ink at the edge (" << x << ", " << y << ") at " << size;
                    }
        }
        // At 14 points a grid unit is less than a pixel, so only the presence of ink is checked.
        EXPECT_GT(inkArea(draw(GetParam(), 14, weight)), 1.0);
    }
}

// Makes one test per icon, named after it, so a failure points to the drawing at fault.
INSTANTIATE_TEST_SUITE_P(AllIcons, IconInk, ::testing::ValuesIn(kAllVaskIcons),
                         [](const ::testing::TestParamInfo<VaskIcon>& info) { return testName(info.param); });

TEST(VaskIconImage, StatusMenuImageIsATemplateWithTheRawValueAsDescription) {
    const VaskIconImage image = nsImage(VaskIcon::checklistSearch, 14, VaskIconWeight::outline, std::nullopt,
                                        std::nullopt, std::nullopt);
    EXPECT_EQ(image.size(), QSizeF(14, 14));
    EXPECT_TRUE(image.isTemplate());
    EXPECT_EQ(image.accessibilityDescription(), QStringLiteral("checklist-search"));
    // The default line is 1.25 units on the 24-unit grid, so at 14 points it is 1.25 × 14 / 24 =
    // 0.7292.
    EXPECT_NEAR(lineWidthFor(14, std::nullopt), 0.7292, 5e-5);

    // An empty description that is passed in is kept. Only an absent one, as in the first image,
    // is replaced by the raw value.
    EXPECT_EQ(nsImage(VaskIcon::translate, 14, VaskIconWeight::outline, 1.0, std::nullopt, QString())
                  .accessibilityDescription(),
              QString());
    EXPECT_EQ(nsImage(VaskIcon::translate, 14, VaskIconWeight::outline, 1.0, std::nullopt, QStringLiteral("Translate"))
                  .accessibilityDescription(),
              QStringLiteral("Translate"));
    // The QIcon carries the template property on as its mask flag; a tint clears both.
    EXPECT_TRUE(image.icon().isMask());
    const VaskIconImage tinted = nsImage(VaskIcon::translate, 14, VaskIconWeight::outline, 1.0, QColor(Qt::red), std::nullopt);
    EXPECT_FALSE(tinted.isTemplate());
    EXPECT_FALSE(tinted.icon().isMask());
    EXPECT_TRUE(platformImage(VaskIcon::pin, 14, VaskIconWeight::fill, std::nullopt).isTemplate());
    EXPECT_EQ(platformImage(VaskIcon::pin, 14, VaskIconWeight::fill, std::nullopt).accessibilityDescription(),
              QStringLiteral("pin"));
    // The function needs its full name because the local variable image hides it. The icon's
    // pixmap must equal the directly rendered bitmap pixel for pixel.
    EXPECT_EQ(vontel::icons::image(VaskIcon::pin, 14, VaskIconWeight::fill, 1.0).pixmap(QSize(14, 14), 1.0).toImage(),
              platformImage(VaskIcon::pin, 14, VaskIconWeight::fill, 1.0).render());
}

TEST(VaskIconImage, TemplatePaintsInThePaletteTextColours) {
    PaletteScope palette;
    const VaskIconImage image = platformImage(VaskIcon::plus, 48, VaskIconWeight::outline, std::nullopt);
    // The vertical bar at x = 12 is 2.5 pixels wide at 48 points: pixel 24 lies fully inside it.
    EXPECT_EQ(image.render(1.0, QIcon::Normal).pixelColor(24, 16).rgba(), QColor(kTextColor).rgba());
    EXPECT_EQ(image.render(1.0, QIcon::Disabled).pixelColor(24, 16).rgba(), qRgb(0x99, 0x99, 0x99));
    EXPECT_EQ(image.render(1.0, QIcon::Selected).pixelColor(24, 16).rgba(), qRgb(0xFF, 0xFF, 0xFF));
}

TEST(VaskIconImage, IconEnginePaintsOnDemandAtTheScreenScale) {
    const QIcon icon = nsImage(VaskIcon::copy1, 14, VaskIconWeight::outline, 1.0, QColor(Qt::black), std::nullopt).icon();
    ASSERT_FALSE(icon.isNull());
    const QPixmap one = icon.pixmap(QSize(14, 14), 1.0);
    // The requested size is in points, so a ratio of 2 gives 28 device pixels. The line becomes
    // twice as long and twice as wide, which is why the ink should grow about fourfold.
    const QPixmap two = icon.pixmap(QSize(14, 14), 2.0);
    EXPECT_EQ(one.size(), QSize(14, 14));
    EXPECT_EQ(two.size(), QSize(28, 28));
    EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
    // A 1-point line covers twice as many device pixels at twice the scale.
    EXPECT_NEAR(inkArea(two.toImage()) / inkArea(one.toImage()), 4.0, 0.5);
}

// Columns [from, to) of an image that carry any ink.
double columnInk(const QImage& image, int from, int to) {
    // Adds up alpha over the half-open column range, so adjoining ranges such as 11 to 20 and 20
    // to 29 share no column.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            sum += alphaAt(image, x, y);
    return sum / 255.0;
}

TEST(VaskIconImage, IconStaysSquareInAWideRectangle) {
    const QIcon icon = nsImage(VaskIcon::circle, 14, VaskIconWeight::outline, 1.0, QColor(Qt::black), std::nullopt).icon();
    // The shorter side sets the square, so a request for 40 × 20 gives 20 × 20.
    EXPECT_EQ(icon.actualSize(QSize(40, 20)), QSize(20, 20));
    EXPECT_EQ(icon.pixmap(QSize(40, 20), 1.0).size(), QSize(20, 20));

    QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before its ink is measured.
    wide.fill(Qt::transparent);
    QPainter painter(&wide);
    icon.paint(&painter, QRect(0, 0, 40, 20));
    // The centred square covers columns 10 to 29, and the ring stays clear of its outermost
    // columns. The two outer ranges must therefore be empty and the inner halves must match.
    painter.end();
    // The ring sits in the middle 20 × 20 square, as round as it is drawn, not stretched to the sides.
    EXPECT_EQ(columnInk(wide, 0, 11), 0);
    EXPECT_EQ(columnInk(wide, 29, 40), 0);
    EXPECT_NEAR(columnInk(wide, 11, 20), columnInk(wide, 20, 29), 0.5);
}

TEST(VaskIconImage, SizeThatCannotBeDrawnGivesAnEmptyImageQuietly) {
    QStringList warnings;
    // A message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &warnings;
    // Between here and the restoring call use EXPECT and not ASSERT: an early return would leave
    // the handler installed with a pointer to a destroyed list.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->append(message); });
    // Zero, negative, not a number and infinite are unusable as sizes. The last value is finite
    // and positive, but its bitmap would be far too large to create.
    for (double size : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        SCOPED_TRACE(size);
        const VaskIconImage image = platformImage(VaskIcon::pin, size, VaskIconWeight::fill, std::nullopt);
        EXPECT_TRUE(image.render().isNull());
        // Only a bitmap of that many points is out of reach; the icon still draws at a usable size.
        if (!std::isfinite(size) || size <= 0)
            EXPECT_EQ(inkArea(image.icon().pixmap(QSize(16, 16), 1.0).toImage()), 0);
        else
            EXPECT_GT(inkArea(image.icon().pixmap(QSize(16, 16), 1.0).toImage()), 10);
    }
    // Restored before the final check, so a failure there is reported with normal message handling
    // back in place.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(VaskIconImage, GivenStrokeWidthIsAbsoluteDefaultWidthScales) {
    // Row 16 at 48 points (grid y = 8) crosses only the vertical bar of the plus.
    struct Case {
        int size;
        std::optional<double> stroke;
        // Expected ink in the measured row, which equals the width of the vertical bar in pixels.
        double width;
    };
    // A given width of 1.0 stays 1 pixel at both sizes. The default one follows the size: 1.25 ×
    // 48 / 24 = 2.5 and 1.25 × 96 / 24 = 5.
    for (const Case& c : {Case{48, 1.0, 1.0}, Case{96, 1.0, 1.0}, Case{48, std::nullopt, 2.5},
                          Case{96, std::nullopt, 5.0}, Case{48, 1.4, 1.4}}) {
        SCOPED_TRACE(c.size);
        const QImage image = draw(VaskIcon::plus, c.size, VaskIconWeight::outline, c.stroke);
        // A third of the height is grid y = 8 at either size: row 16 of 48 and row 32 of 96.
        EXPECT_NEAR(rowInk(image, c.size / 3), c.width, 0.05);
    }
}

TEST(VaskIconImage, PinHeadIsFilledOnlyInTheFillWeight) {
    // At 48 points the centre of pixel p lies at grid (p + 0.5) / 2, so pixel 37 is at 18.75. The
    // grid positions noted beside most checks here are worked out this way.
    const QImage outline = draw(VaskIcon::pin, 48, VaskIconWeight::outline);
    const QImage fill = draw(VaskIcon::pin, 48, VaskIconWeight::fill);
    EXPECT_EQ(alphaAt(outline, 24, 20), 0); // grid (12, 10), inside the head
    EXPECT_EQ(alphaAt(fill, 24, 20), 255);
    for (const QImage* image : {&outline, &fill}) {
        EXPECT_EQ(alphaAt(*image, 24, 37), 255); // grid (12.25, 18.75), on the needle
        EXPECT_EQ(alphaAt(*image, 27, 37), 0);   // beside it: the needle is only stroked
    }
    // Filled and stroked: the solid head reaches half a line beyond its outline at the flared base.
    EXPECT_EQ(alphaAt(fill, 20, 30), 255); // grid (10.25, 15.25), just below the base line
    EXPECT_EQ(alphaAt(fill, 20, 32), 0);
}

TEST(VaskIconImage, FilledCircleArrowKnocksOutTheArrowAndTheBar) {
    // The holes must have alpha 0, meaning that they are left unpainted and not covered in a
    // second colour, so the background shows through.
    const QImage image = draw(VaskIcon::circleArrowDown, 48, VaskIconWeight::fill);
    EXPECT_EQ(alphaAt(image, 14, 24), 255); // grid (7.25, 12.25): solid disc
    EXPECT_EQ(alphaAt(image, 24, 18), 0);   // grid (12.25, 9.25): the shaft's hole
    EXPECT_EQ(alphaAt(image, 20, 34), 0);   // grid (10.25, 17.25): the bar's hole
    EXPECT_EQ(alphaAt(image, 24, 24), 0);   // grid (12.25, 12.25): the head's hole
    // The same spot is empty in the outline weight, which shows that the disc belongs to the fill
    // drawing.
    EXPECT_EQ(alphaAt(draw(VaskIcon::circleArrowDown, 48), 14, 24), 0);
}

TEST(VaskIconImage, KeyDotShowsAsARoundDot) {
    const QImage image = draw(VaskIcon::keyboard, 48);
    // Sums the ink in a window around the dot, columns 17 to 23 and rows 13 to 18. A disc of
    // radius 1.25 covers about 4.91 pixels; the tolerance allows for antialiasing.
    double dot = 0;
    for (int y = 13; y < 19; ++y)
        for (int x = 17; x < 24; ++x)
            dot += alphaAt(image, x, y) / 255.0;
    EXPECT_NEAR(dot, M_PI * 1.25 * 1.25, 0.8); // a disc of the line width (2.5 pixels) about (20, 16)
}

TEST(VaskIconImage, WidthToggleIconsAreMirrorImages) {
    // Both icons are drawn as a left and a right layer that mirror each other about x = 12, so a
    // point at x = 5 must have a partner at 24 − 5 = 19. Editing one half means editing the other.
    for (VaskIcon icon : {VaskIcon::expandSimple, VaskIcon::squizedSimple}) {
        SCOPED_TRACE(rawValue(icon).toStdString());
        const auto list = layers(icon, VaskIconWeight::outline);
        ASSERT_EQ(list->size(), 2u);
        const auto& left = (*list)[0].path.commands();
        const auto& right = (*list)[1].path.commands();
        ASSERT_EQ(left.size(), right.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(left[i].op, right[i].op);
            // A cubic carries two control points and an end point; for the other commands only the
            // first point is compared.
            const int points = left[i].op == VaskIconPath::Op::cubic ? 3 : 1;
            for (int p = 0; p < points; ++p)
                EXPECT_EQ(right[i].points[p], QPointF(24 - left[i].points[p].x(), left[i].points[p].y()));
        }
        const QImage image = draw(icon, 48, VaskIconWeight::outline, 1.4);
        // Column x is compared with 47 − x, so walking the left half covers the whole image. A
        // difference of 2 in alpha is allowed for antialiasing.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_LE(std::abs(alphaAt(image, x, y) - alphaAt(image, 47 - x, y)), 2) << x << ", " << y;
    }
}

TEST(VaskIconImage, MissingWeightDrawsTheOutline) {
    // The fallback goes to the outline even when the icon has another extra weight: pin has a fill
    // but no duotone, and backdrop a duotone but no fill.
    for (const auto& [icon, weight] : {std::pair{VaskIcon::copy, VaskIconWeight::fill},
                                       std::pair{VaskIcon::copy, VaskIconWeight::duotone},
                                       std::pair{VaskIcon::pin, VaskIconWeight::duotone},
                                       std::pair{VaskIcon::backdrop, VaskIconWeight::fill},
                                       std::pair{VaskIcon::mosaic, VaskIconWeight::fill}}) {
        SCOPED_TRACE(rawValue(icon).toStdString());
        const auto resolved = resolvedLayers(icon, weight);
        // Copied by value, since layers() returns a temporary. Reading the optional unchecked
        // relies on each icon having an outline, which the model tests verify.
        const auto outline = *layers(icon, VaskIconWeight::outline);
        ASSERT_EQ(resolved.size(), outline.size());
        for (std::size_t i = 0; i < resolved.size(); ++i)
            EXPECT_EQ(resolved[i].path, outline[i].path);
        // Comparing the bitmaps as well shows that drawing uses the same fallback as
        // resolvedLayers().
        EXPECT_EQ(draw(icon, 24, weight), draw(icon, 24, VaskIconWeight::outline));
    }
}

TEST(VaskIconImage, OutlinePathHoldsOnlyStrokedLayersUnscaled) {
    VaskIconPath expected;
    const auto info = *layers(VaskIcon::info, VaskIconWeight::outline);
    // The expected path below is valid only while the third layer is filled and not stroked, so a
    // redrawn info icon stops the test here.
    ASSERT_TRUE(info[2].filled && !info[2].stroked);
    expected.append(info[0].path);
    expected.append(info[1].path);
    EXPECT_EQ(path(VaskIcon::info, VaskIconWeight::outline), expected);

    const auto fill = *layers(VaskIcon::info, VaskIconWeight::fill);
    // In the fill weight the second layer alone makes up the path, so the first one, however it is
    // drawn, must not be added.
    EXPECT_EQ(path(VaskIcon::info, VaskIconWeight::fill), fill[1].path);
}

TEST(VaskIconImage, ColouredIconIsNeverATemplateAndKeepsItsColours) {
    PaletteScope palette;
    // No tint is given, which makes the single-colour icons templates, but an icon with colours of
    // its own would lose them if it were treated as a mask.
    const VaskIconImage image = nsImage(VaskIcon::rectanglePaletteColor, 48, VaskIconWeight::outline, std::nullopt,
                                        std::nullopt, std::nullopt);
    EXPECT_FALSE(image.isTemplate());
    const QImage pixels = image.render();
    EXPECT_EQ(pixels.pixelColor(6, 20).rgba(), kTextColor) << "strokes use the text colour";
    // One sample from each of the four coloured quarters, which must keep their own colours
    // whatever the text colour is.
    EXPECT_TRUE(near(pixels.pixelColor(26, 31), QColor(0x8B80F9))) << show(pixels.pixelColor(26, 31));
    EXPECT_TRUE(near(pixels.pixelColor(37, 27), QColor(0xF47F9C))) << show(pixels.pixelColor(37, 27));
    EXPECT_TRUE(near(pixels.pixelColor(34, 35), QColor(0xF4BB61))) << show(pixels.pixelColor(34, 35));
    EXPECT_TRUE(near(pixels.pixelColor(28, 37), QColor(0x53BDB1))) << show(pixels.pixelColor(28, 37));
    // The white dots at opacity 0.85 lie over the quarters.
    const QColor over = pixels.pixelColor(28, 29);
    // White at 0.85 over the quarter's colour gives 0.85 + 0.15 × colour per channel. For red,
    // 0x8B is 139, so the result is about 238.
    const QColor blend = QColor::fromRgbF(0.85f + 0.15f * 0x8B / 255.f, 0.85f + 0.15f * 0x80 / 255.f,
                                          0.85f + 0.15f * 0xF9 / 255.f);
    EXPECT_TRUE(near(over, blend, 4)) << show(over);

    // A tint colours strokes only; own colours stay.
    const QImage tinted =
        nsImage(VaskIcon::rectanglePaletteColor, 48, VaskIconWeight::outline, std::nullopt, QColor(Qt::red), std::nullopt)
            .render();
    EXPECT_EQ(tinted.pixelColor(6, 20).rgba(), qRgb(255, 0, 0));
    EXPECT_TRUE(near(tinted.pixelColor(26, 31), QColor(0x8B80F9)));
}

TEST(VaskIconImage, TintAlphaIsReplacedByTheLayerOpacity) {
    // The tint is half transparent, yet the ring must come out at alpha 255: rendering an image
    // takes only the hue from the tint and the alpha from the layer.
    const QColor halfRed(255, 0, 0, 128);
    const QImage ring = nsImage(VaskIcon::circle, 48, VaskIconWeight::outline, std::nullopt, halfRed, std::nullopt).render();
    EXPECT_EQ(ring.pixelColor(42, 24).rgba(), qRgba(255, 0, 0, 255));

    // The duotone band is an even-odd fill at 0.2: painted between the two frames, empty inside.
    const QImage band = nsImage(VaskIcon::backdrop, 48, VaskIconWeight::duotone, std::nullopt, halfRed, std::nullopt).render();
    // An opacity of 0.2 gives 0.2 × 255 = 51. Had the tint's alpha been multiplied in, the value
    // would be near 26.
    EXPECT_NEAR(alphaAt(band, 9, 24), 51, 2);
    EXPECT_EQ(alphaAt(band, 24, 24), 0);
}

// A square layer over the whole grid, filled with a gradient along x from 8 to 16.
VaskIconLayer gradientSquare(VaskIconGradient gradient) {
    VaskIconLayer layer;
    layer.filled = true;
    layer.path.moveTo({0, 0});
    layer.path.lineTo({24, 0});
    layer.path.lineTo({24, 24});
    layer.path.lineTo({0, 24});
    layer.path.closeSubpath();
    // The gradient is set even when an empty one is passed, so a caller that wants a plain fill
    // has to reset it.
    layer.gradient = std::move(gradient);
    return layer;
}

// Calls the painter at scale 1 with a 1.25 line, so a pixel is one grid unit. The view flag picks
// one of two painting routes, which share the gradient rules but treat the colour's alpha
// differently.
QImage paintImage(const std::vector<VaskIconLayer>& layers, bool view, QColor color = Qt::black) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (view)
        VaskIconPainter::paintViewLayers(painter, layers, 1.0, 1.25, color);
    else
        VaskIconPainter::paintImageLayers(painter, layers, 1.0, 1.25, color);
    // Ends painting before the local image is returned, because the painter still refers to it.
    painter.end();
    return image;
}

TEST(VaskIconPainter, GradientPadsBeyondItsEndsAndUsesPairedStops) {
    for (bool view : {false, true}) {
        SCOPED_TRACE(view ? "view" : "image");
        // Three colours meet two locations: red pairs with 0, blue with 1, and green has no
        // partner and is dropped.
        const QImage image =
            paintImage({gradientSquare({{8, 12}, {16, 12}, {0xFF0000, 0x0000FF, 0x00FF00}, {0, 1}})}, view);
        EXPECT_EQ(image.pixelColor(2, 12).rgba(), qRgb(255, 0, 0)) << "first colour before the start";
        EXPECT_EQ(image.pixelColor(21, 12).rgba(), qRgb(0, 0, 255)) << "second colour past the end; the third has no location";
        // The centre of pixel 12 is at 12.5, which is (12.5 − 8) / 8 = 0.5625 along the gradient.
        // Red is then near 112 and blue near 143, both within the tolerance around 128.
        const QColor mid = image.pixelColor(12, 12);
        EXPECT_NEAR(mid.red(), 128, 20);
        EXPECT_NEAR(mid.blue(), 128, 20);
    }
}

TEST(VaskIconPainter, GradientThatCannotBeBuiltDrawsNothingButTheStroke) {
    for (bool view : {false, true}) {
        SCOPED_TRACE(view ? "view" : "image");
        // With no colours or locations there is no gradient to build. The fill must then be
        // skipped and not replaced by the painting colour, while a stroke on the same layer is
        // still drawn.
        VaskIconLayer layer = gradientSquare({{8, 12}, {16, 12}, {}, {}});
        EXPECT_EQ(inkArea(paintImage({layer}, view)), 0);
        layer.stroked = true;
        const QImage stroked = paintImage({layer}, view);
        EXPECT_EQ(alphaAt(stroked, 12, 12), 0);
        // The square's edge runs along x = 0, so half of the 1.25 line, 0.625, falls inside column
        // 0 and leaves partial ink there.
        EXPECT_GT(alphaAt(stroked, 0, 12), 0);
    }
}

TEST(VaskIconPainter, ImageReplacesAlphaViewMultipliesIt) {
    VaskIconLayer layer = gradientSquare({});
    // gradientSquare() leaves an empty gradient on the layer, and that would suppress the fill as
    // in the test above. Resetting it makes the layer use the colour passed in.
    layer.gradient.reset();
    layer.opacity = 0.85;
    const QColor halfBlack(0, 0, 0, 128);
    // The image route ignores the colour's alpha of 128, giving 0.85 × 255, or about 217. The view
    // route multiplies the two, giving 128 × 0.85, or about 108.
    EXPECT_NEAR(alphaAt(paintImage({layer}, false, halfBlack), 12, 12), 217, 1); // 0.85
    EXPECT_NEAR(alphaAt(paintImage({layer}, true, halfBlack), 12, 12), 108, 2);  // 0.5 × 0.85 = 0.425
}

} // namespace

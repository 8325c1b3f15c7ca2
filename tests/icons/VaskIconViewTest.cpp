/*
 * Checks the icon view by rendering it to a QImage and reading back single pixels, alpha values
 * and the summed ink of a row. The tests that look at drawn parts go through grab(), which first
 * gives the view its hinted size, so pixel positions follow from the icon's size. The test of
 * invalid sizes sets a size of its own, since the hint is empty there.
 */
#include "IconTestSupport.h"

#include "icons/VaskIconRender.h"
#include "icons/VaskIconView.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <cmath>
#include <limits>

using namespace vontel::icons;
using namespace vontel::icons::test;

namespace {

QImage grab(VaskIconView& view) {
    view.resize(view.sizeHint());
    QImage image = view.grab().toImage();
    // This changes the ratio recorded in the image and does not resample its pixels.
    image.setDevicePixelRatio(1.0);
    return image;
}

TEST(VaskIconView, IsASquareOfItsSizeNamedByTheRawValue) {
    VaskIconView view(VaskIcon::pin, VaskIconWeight::fill, 15, 1.4);
    EXPECT_EQ(view.sizeHint(), QSize(15, 15));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("pin"));
}

TEST(VaskIconView, SizeThatIsNotAPositiveNumberDrawsNothing) {
    for (double size : {-4.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(size);
        VaskIconView view(VaskIcon::pin, VaskIconWeight::outline, size, std::nullopt);
        EXPECT_EQ(view.sizeHint(), QSize(0, 0));
        // The hint is empty, so the view gets room by hand; otherwise there would be no pixels in
        // which stray ink could show.
        view.resize(20, 20);
        EXPECT_EQ(inkArea(view.grab().toImage()), 0);
    }
}

TEST(VaskIconView, ForegroundColoursUncolouredParts) {
    VaskIconView view(VaskIcon::plus, VaskIconWeight::outline, 48, 2.0);
    view.setForeground(QColor(0x11, 0x22, 0x33));
    const QImage image = grab(view);
    // The bar is 2 wide and centred on x 24, so it covers 23 to 25: pixel 24 is full and pixel 30
    // is clear.
    EXPECT_EQ(image.pixelColor(24, 16).rgba(), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(alphaAt(image, 30, 16), 0);
    EXPECT_NEAR(rowInk(image, 16), 2.0, 0.05);
}

TEST(VaskIconView, DefaultLineWidthFollowsTheSize) {
    EXPECT_DOUBLE_EQ(lineWidthFor(15, std::nullopt), 0.78125);
    VaskIconView view(VaskIcon::plus, VaskIconWeight::outline, 48, std::nullopt);
    // The default keeps its ratio to the size: 0.78125 / 15 × 48 = 2.5.
    EXPECT_NEAR(rowInk(grab(view), 16), 2.5, 0.05);
}

TEST(VaskIconView, LayerOpacityMultipliesTheForegroundAlpha) {
    VaskIconView view(VaskIcon::backdrop, VaskIconWeight::duotone, 48, std::nullopt);
    view.setForeground(QColor(0, 0, 0, 128));
    const QImage image = grab(view);
    EXPECT_NEAR(alphaAt(image, 9, 24), 26, 2); // 0.5 × 0.2 in the band
    EXPECT_EQ(alphaAt(image, 24, 24), 0);
    // The frame's stroke, at the foreground's own alpha, lies over the edge of the band: 1 - 0.9 × 0.5.
    EXPECT_NEAR(alphaAt(image, 6, 24), 140, 2);
}

TEST(VaskIconView, ColouredFillsKeepTheirColours) {
    VaskIconView view(VaskIcon::rectanglePaletteGradient, VaskIconWeight::outline, 96, std::nullopt);
    view.setForeground(Qt::black);
    const QImage image = grab(view);
    // Near the start of the gradient axis the fill is its first colour, far along it the third.
    const QColor start = image.pixelColor(61, 46); // grid (15.3, 11.6)
    EXPECT_NEAR(start.red(), 0x6E, 12);
    EXPECT_NEAR(start.blue(), 0xCF, 12);
    // At 96 pixels a grid unit is 4 pixels, so this pixel's centre lies at 56.5 / 4 = 14.1 and
    // 74.5 / 4 = 18.6.
    const QColor warm = image.pixelColor(56, 74); // grid (14.1, 18.6), two thirds along
    EXPECT_NEAR(warm.red(), 0xFF, 12);
    EXPECT_NEAR(warm.green(), 0xC5, 12);
    EXPECT_NEAR(warm.blue(), 0x3D, 12);
}

} // namespace

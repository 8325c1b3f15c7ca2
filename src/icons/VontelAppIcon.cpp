/*
 * Paints the application icon at a given pixel size: a transparent square, a rounded gradient tile
 * on it, and the white glyph on top. Each measure derives from the pixel size, so the proportions
 * are the same at every size.
 */
#include "icons/VontelAppIcon.h"

#include "icons/VaskIconRender.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vontel::icons {

namespace {

// The tile fills the square but for a margin, as desktop icon themes draw their tiles.
constexpr double kMarginShare = kVontelAppIconMarginShare;
constexpr double kCornerShare = kVontelAppIconCornerShare;
constexpr double kGlyphShare = 0.62;
// The glyph's line stays legible at 16 pixels and does not turn heavy at 512.
constexpr double kGlyphStrokeOn24 = 1.9;
const QColor kGradientStart(0x6E, 0x56, 0xCF);
const QColor kGradientEnd(0xD6, 0x40, 0x9F);

} // namespace

// For 64 pixels the margin is 4, the tile 56, the corner radius 12.32, the glyph 34.72 and its
// line about 2.75.
QImage vontelAppIcon(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show in the margin and outside the
    // rounded corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const double margin = pixels * kMarginShare;
    const QRectF tile(margin, margin, pixels - 2 * margin, pixels - 2 * margin);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, kGradientStart);
    gradient.setColorAt(1, kGradientEnd);
    QPainterPath shape;
    shape.addRoundedRect(tile, tile.width() * kCornerShare, tile.height() * kCornerShare);
    painter.fillPath(shape, gradient);

    const double glyphSide = tile.width() * kGlyphShare;
    const VaskIconImage glyph = nsImage(VaskIcon::translate, glyphSide, VaskIconWeight::outline,
                                        kGlyphStrokeOn24 * glyphSide / 24, QColor(Qt::white), QString());
    const QImage drawn = glyph.render();
    // Centred by the rendered image's own size, since glyphSide need not be a whole number.
    painter.drawImage(QPointF(tile.center().x() - drawn.width() / 2.0, tile.center().y() - drawn.height() / 2.0), drawn);
    return image;
}

QIcon vontelAppIconSet() {
    QIcon icon;
    // Each size is painted anew instead of being scaled from a larger one.
    for (int size : kVontelWindowIconSizes)
        icon.addPixmap(QPixmap::fromImage(vontelAppIcon(size)));
    return icon;
}

} // namespace vontel::icons

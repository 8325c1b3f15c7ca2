/*
 * Measures and hashes a text style's fonts: one seed is threaded through every field that equality
 * compares, so equal styles hash alike, and the size helper reads whichever unit a font was given.
 */
#include "markdown/style/TextFonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace vontel::markdown {

namespace {

// The 1 or 0 hashed first keeps a missing font apart from a present one.
size_t hashFont(const std::optional<QFont>& font, size_t seed) {
    return font ? qHashMulti(seed, 1, *font) : qHashMulti(seed, 0);
}

size_t hashNumber(const std::optional<qreal>& number, size_t seed) {
    return number ? qHashMulti(seed, 1, *number) : qHashMulti(seed, 0);
}

}  // namespace

qreal TextFonts::extraLineSpacing() const {
    if (!preferredLineHeight)
        return 0;
    const QFontMetricsF metrics(normal);
    const qreal natural = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    return *preferredLineHeight > natural ? *preferredLineHeight - natural : 0;
}

size_t qHash(const TextFonts& fonts, size_t seed) {
    seed = qHashMulti(seed, fonts.normal);
    seed = hashFont(fonts.italic, seed);
    seed = hashFont(fonts.bold, seed);
    seed = hashFont(fonts.boldItalic, seed);
    seed = hashNumber(fonts.preferredLetterSpacing, seed);
    return hashNumber(fonts.preferredLineHeight, seed);
}

// pixelSize() is -1 for a font sized in points, and pointSizeF() answers then.
qreal fontPointSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

}  // namespace vontel::markdown

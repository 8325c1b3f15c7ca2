#pragma once

#include <QFont>
#include <QHashFunctions>

#include <optional>

namespace vontel::markdown {

// The faces and metrics of one text style. Sizes are in points, which we draw as logical pixels.
struct TextFonts {
    QFont normal;
    std::optional<QFont> italic;
    std::optional<QFont> bold;
    std::optional<QFont> boldItalic;
    // When present, put on the style's text as letter spacing; a present 0 still counts.
    std::optional<qreal> preferredLetterSpacing;
    std::optional<qreal> preferredLineHeight;

    bool operator==(const TextFonts& other) const = default;

    // The line spacing to add so that lines of the normal face reach the preferred height:
    // the preferred height minus ceil(ascent + descent + leading), or 0 when that is not positive.
    qreal extraLineSpacing() const;
};

size_t qHash(const TextFonts& fonts, size_t seed = 0);

// The size of a font in points, whichever way the font states it.
qreal fontPointSize(const QFont& font);

}  // namespace vontel::markdown

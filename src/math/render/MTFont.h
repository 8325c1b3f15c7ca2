#pragma once

// Math fonts: one OpenType math font with its math table, at one size. Loading happens once per
// font name; other sizes share the loaded data and are themselves cached, so typesetting a
// formula loads nothing.

#include "math/lib/MTMathAtom.h"
#include "math/render/MTFontMathTable.h"

#include <QFont>
#include <QRawFont>

#include <map>
#include <memory>
#include <mutex>

namespace vontel::math {

class MTFont;
using MTFontPtr = std::shared_ptr<const MTFont>;

inline const QString kMTFontNameLatinModern = QStringLiteral("latinmodern-math");
// Where the font files live: N.otf and N.plist for a font named N.
inline const QString kMTFontDirectory = QStringLiteral(":/fonts");

// A glyph's box in points, y up: ascent above the baseline, descent below it (both ≥ 0).
struct MTGlyphMetrics {
    double ascent = 0;
    double descent = 0;
    double width = 0;
    double top = 0;    // the outline's top, may be negative
    double bottom = 0; // the outline's bottom, may be positive
    double right = 0;  // the outline's right edge
};

class MTFontSize;
class MTFontFamily;

// Immutable; may be shared between threads. Glyphs are drawn only on the thread that draws the
// first one (QRawFont belongs to its thread), which for the label is the main thread.
class MTFont {
public:
    // The pair N.otf and N.plist from kMTFontDirectory; null with *error when either is missing,
    // unreadable or of the wrong version.
    static MTFontPtr initFontWithName(const QString& name, double size, QString* error = nullptr);
    static MTFontPtr fontFromFiles(const QString& fontPath, const QString& plistPath, double size,
                                   QString* error = nullptr);

    // The same font at another size; sizes are cached per font, so this allocates at most once per size.
    MTFontPtr copyFontWithSize(double size) const;

    QString getGlyphName(MTGlyph glyph) const;
    MTGlyph getGlyphWithName(const QString& name) const;
    // The nominal glyph of a character; 0 when the font has none.
    MTGlyph glyphForCharacter(char32_t codePoint) const;
    MTGlyphMetrics glyphMetrics(MTGlyph glyph) const;
    double glyphAdvance(MTGlyph glyph) const { return glyphMetrics(glyph).width; }

    double fontSize() const;
    const MTFontMathTable& mathTable() const;
    const QVariantMap& rawMathTable() const;
    // The drawing font at this size; made on first use.
    const QRawFont& rawFont() const;

    MTFont(std::shared_ptr<MTFontFamily> family, std::shared_ptr<const MTFontSize> size);

private:
    std::shared_ptr<MTFontFamily> m_family;
    std::shared_ptr<const MTFontSize> m_size;
};

// The process's font cache by name. Thread-safe.
class MTFontManager {
public:
    static MTFontManager& fontManager();

    // Null when the font cannot be loaded; the cause is logged once. A failed name is tried again next time.
    MTFontPtr fontWithName(const QString& name, double size);
    MTFontPtr defaultFont() { return fontWithName(kMTFontNameLatinModern, kDefaultFontSize); }

    // The system font for \text content: fixed-pitch for typewriter, bold or italic where asked.
    static QFont textFontForStyle(MTTextStyle style, double size);

    static constexpr double kDefaultFontSize = 20.0;

private:
    MTFontManager() = default;

    std::mutex m_lock;
    QHash<QString, MTFontPtr> m_nameToFontMap;
};

// Logs a cause of the engine's failing once per process, so a formula redrawn in a loop does not fill the log.
void mtLogOnce(const QString& message);

} // namespace vontel::math

#pragma once

#include "math/render/MTMathConstants.h"
#include "math/render/internal/MTFontData.h"

#include <memory>
#include <optional>
#include <vector>

namespace vontel::math {

// One piece of a glyph assembly, in points.
struct MTGlyphPart {
    MTGlyph glyph = 0;
    double fullAdvance = 0;
    double startConnectorLength = 0;
    double endConnectorLength = 0;
    bool isExtender = false;
};

// The math metrics of a font at one size, in points. The constants are computed once when the
// table is made (a table is bound to one size); glyph queries read the shared font data.
class MTFontMathTable {
public:
    MTFontMathTable(std::shared_ptr<const MTFontData> data, double fontSize);

    double fontUnitsToPt(qint64 units) const { return m_fontSize * double(units) / double(m_unitsPerEm); }
    double muUnit() const { return m_fontSize / 18; }

#define VONTEL_MT_ACCESSOR(name, key) double name() const { return m_lengths[MTFontData::name]; }
    VONTEL_MT_LENGTH_CONSTANTS(VONTEL_MT_ACCESSOR)
#undef VONTEL_MT_ACCESSOR
#define VONTEL_MT_ACCESSOR(name, key) double name() const { return m_percents[MTFontData::name##Percent]; }
    VONTEL_MT_PERCENT_CONSTANTS(VONTEL_MT_ACCESSOR)
#undef VONTEL_MT_ACCESSOR

    double fractionDelimiterSize() const { return 1.01 * m_fontSize; }
    double fractionDelimiterDisplayStyleSize() const { return 2.39 * m_fontSize; }
    double limitExtraAscenderDescender() const { return 0; }

    // At least the glyph itself.
    std::vector<MTGlyph> getVerticalVariantsForGlyph(MTGlyph glyph) const;
    std::vector<MTGlyph> getHorizontalVariantsForGlyph(MTGlyph glyph) const;
    MTGlyph getLargerGlyph(MTGlyph glyph) const;
    double getItalicCorrection(MTGlyph glyph) const;
    double getTopAccentAdjustment(MTGlyph glyph) const;
    // Empty optional when the glyph has no assembly.
    std::optional<std::vector<MTGlyphPart>> getVerticalGlyphAssemblyForGlyph(MTGlyph glyph) const;
    std::optional<std::vector<MTGlyphPart>> getHorizontalGlyphAssemblyForGlyph(MTGlyph glyph) const;

private:
    std::optional<std::vector<MTGlyphPart>> assembly(const std::vector<MTGlyphPartUnits>* parts) const;

    std::shared_ptr<const MTFontData> m_data;
    quint64 m_unitsPerEm;
    double m_fontSize;
    double m_lengths[MTFontData::kLengthCount];
    double m_percents[MTFontData::kPercentCount];
};

} // namespace vontel::math

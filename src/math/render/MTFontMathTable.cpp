/*
 * Turns the font-unit values of a shared MTFontData into points for one font size, by the factor
 * fontSize / unitsPerEm. The constants are converted once in the constructor and then read from
 * arrays by the header's accessors, while glyph queries go to the shared data on each call and
 * convert what they find. Where the font has no entry for a glyph, a query falls back to the glyph
 * itself, a zero, half the advance or an empty optional.
 */
#include "math/render/MTFontMathTable.h"

namespace vontel::math {

// The data must not be null. The em size is read through m_data because the parameter has been
// moved from by then, which relies on m_data being declared first. A zero em size becomes 1000, so
// that fontUnitsToPt does not divide by zero; with 1000 units at size 20, a length of 250 becomes
// 5 points.
MTFontMathTable::MTFontMathTable(std::shared_ptr<const MTFontData> data, double fontSize)
    : m_data(std::move(data)), m_unitsPerEm(m_data->unitsPerEm() ? m_data->unitsPerEm() : 1000), m_fontSize(fontSize) {
    for (int i = 0; i < MTFontData::kLengthCount; ++i)
        m_lengths[i] = fontUnitsToPt(m_data->lengthUnits(MTFontData::Length(i)));
    // Single precision, as the table has always answered them (70 reads as 0.699999988).
    for (int i = 0; i < MTFontData::kPercentCount; ++i)
        m_percents[i] = double(m_data->percent(MTFontData::Percent(i)) / 100.0f);
}

std::vector<MTGlyph> MTFontMathTable::getVerticalVariantsForGlyph(MTGlyph glyph) const {
    const auto* variants = m_data->verticalVariants(glyph);
    return variants ? *variants : std::vector<MTGlyph>{glyph};
}

std::vector<MTGlyph> MTFontMathTable::getHorizontalVariantsForGlyph(MTGlyph glyph) const {
    const auto* variants = m_data->horizontalVariants(glyph);
    return variants ? *variants : std::vector<MTGlyph>{glyph};
}

// Answers the first listed variant that differs from the glyph, not the largest one: for glyph 7
// with variants 7, 12, 15 it is 12. Getting the same glyph back means there is no other variant.
MTGlyph MTFontMathTable::getLargerGlyph(MTGlyph glyph) const {
    if (const auto* variants = m_data->verticalVariants(glyph))
        for (MTGlyph variant : *variants)
            if (variant != glyph)
                return variant;
    return glyph;
}

double MTFontMathTable::getItalicCorrection(MTGlyph glyph) const {
    return fontUnitsToPt(m_data->italicCorrection(glyph).value_or(0));
}

double MTFontMathTable::getTopAccentAdjustment(MTGlyph glyph) const {
    if (const auto accent = m_data->topAccent(glyph))
        return fontUnitsToPt(*accent);
    // Without an accent point the accent goes over the middle of the advance: 500 units at size 20
    // and 1000 units per em give 5 points.
    return m_fontSize * m_data->glyphUnits(glyph).advance / double(m_unitsPerEm) / 2;
}

// A null list means no assembly and gives an empty optional, whereas an empty list gives an empty
// vector. The parts keep the font's order.
std::optional<std::vector<MTGlyphPart>> MTFontMathTable::assembly(const std::vector<MTGlyphPartUnits>* parts) const {
    if (!parts)
        return std::nullopt;
    std::vector<MTGlyphPart> result;
    result.reserve(parts->size());
    for (const MTGlyphPartUnits& part : *parts)
        result.push_back({part.glyph, fontUnitsToPt(part.fullAdvance), fontUnitsToPt(part.startConnector),
                          fontUnitsToPt(part.endConnector), part.extender});
    return result;
}

std::optional<std::vector<MTGlyphPart>> MTFontMathTable::getVerticalGlyphAssemblyForGlyph(MTGlyph glyph) const {
    return assembly(m_data->verticalAssembly(glyph));
}

std::optional<std::vector<MTGlyphPart>> MTFontMathTable::getHorizontalGlyphAssemblyForGlyph(MTGlyph glyph) const {
    return assembly(m_data->horizontalAssembly(glyph));
}

} // namespace vontel::math

#pragma once

// The layout engine: a math list in, a display tree out, by the rules of TeX's appendix G with the
// constants of the font's math table. One typesetter per list; nested lists get their own.
// Runs on its caller's thread.

#include "math/lib/MTMathAtoms.h"
#include "math/render/MTConstructionDisplays.h"
#include "math/render/MTDisplay.h"
#include "math/render/MTFont.h"

#include <vector>

namespace vontel::math {

class MTTypesetter {
public:
    // The entry for callers: typesets a finalized copy of the list, leaving the list unchanged.
    // Never throws: without a font, or for a list that breaks the engine's rules, the result is null
    // (draw nothing) and the cause is logged once.
    static MTMathListDisplayPtr createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                      MTLineStyle style) noexcept;

    // The engine's own forms: typeset the list given, changing its atoms in place. Breaches of the
    // engine's rules raise MTException.
    static MTMathListDisplayPtr createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                      MTLineStyle style, bool cramped);
    static MTMathListDisplayPtr createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                      MTLineStyle style, bool cramped, bool spaced);
    // The finalized form, raising like the two above (colour groups and radical degrees use it).
    static MTMathListDisplayPtr createLineForFinalizedCopy(const MTMathListPtr& list, const MTFontPtr& font,
                                                           MTLineStyle style);

    static std::vector<MTMathAtomPtr> preprocessMathList(const MTMathList& list);
    static double getStyleSize(MTLineStyle style, const MTFont& font);
    static QColor placeholderColor();

    // The space in points between two atom types in the current style. A pair the table calls
    // invalid is logged once and counts as no space.
    double getInterElementSpace(MTMathAtomType left, MTMathAtomType right) const;
    static double getSpacingInMu(int spaceKind, MTLineStyle style);

private:
    MTTypesetter(MTFontPtr font, MTLineStyle style, bool cramped, bool spaced);

    void setStyle(MTLineStyle style);
    void createDisplayAtoms(const std::vector<MTMathAtomPtr>& preprocessed);
    void addOrdinaryCharacters(const MTMathAtomPtr& atom, const MTMathAtomPtr& previous);
    std::shared_ptr<MTCTLineDisplay> addDisplayLine();
    void closePendingLine();
    void addInterElementSpace(const MTMathAtomPtr& previous, MTMathAtomType currentType);
    // Adds a display made at or placed at the pen and advances the pen by its width.
    void addDisplay(const MTDisplayPtr& display);

    // Script rules.
    MTLineStyle scriptStyle() const;
    bool subscriptCramped() const { return true; }
    bool superScriptCramped() const { return m_cramped; }
    double superScriptShiftUp() const;
    void makeScripts(const MTMathAtom& atom, const MTDisplayPtr& display, quint64 index, double delta);

    static MTMathListPtr orEmptyList(const MTMathListPtr& list) { return list ? list : MTMathList::make(); }
    MTGlyph findGlyphForCharacterAtIndex(qsizetype index, const QString& string) const;

    // A glyph chosen for a size, with its metrics in points.
    struct GlyphChoice {
        MTGlyph glyph = 0;
        double ascent = 0;
        double descent = 0;
        double width = 0;
    };
    // The parts of an assembly laid out for a target size.
    struct Assembly {
        std::vector<MTGlyph> glyphs;
        std::vector<float> offsets;
        double size = 0;
    };
    using ShiftedDisplayPtr = std::shared_ptr<MTShiftedGlyphsDisplay>;

    GlyphChoice glyphChoice(MTGlyph glyph) const;
    std::shared_ptr<MTGlyphDisplay> glyphDisplay(const GlyphChoice& choice, MTRange range) const;

    // The vertical constructions: fractions, radicals, large operators, delimiters, rules.
    MTDisplayPtr makeFraction(MTFraction& fraction);
    MTDisplayPtr addDelimitersToFractionDisplay(const std::shared_ptr<MTFractionDisplay>& display,
                                                const MTFraction& fraction);
    double numeratorShiftUp(bool hasRule) const;
    double denominatorShiftDown(bool hasRule) const;
    double numeratorGapMin() const;
    double denominatorGapMin() const;
    double stackGapMin() const;
    double fractionDelimiterHeight() const;
    MTLineStyle fractionStyle() const;
    MTLineStyle lineStyleForFractionStyle(quint64 styleOverride) const;
    std::shared_ptr<MTRadicalDisplay> makeRadical(const MTMathListPtr& radicand, MTRange range);
    double radicalVerticalGap() const;
    ShiftedDisplayPtr getRadicalGlyphWithHeight(double height);
    GlyphChoice findGlyph(MTGlyph glyph, double height, bool allowShortfall) const;
    ShiftedDisplayPtr constructGlyph(MTGlyph glyph, double height);
    // False when the parts cannot reach the target (no extender, or extenders that add nothing).
    bool constructGlyphWithParts(const std::vector<MTGlyphPart>& parts, double target, Assembly& assembly) const;
    ShiftedDisplayPtr findGlyphForBoundary(const QString& delimiter, double height);
    double targetHeightForLargeDelimiterSize(quint64 size) const;
    MTDisplayPtr makeLargeDelimiter(MTLargeDelimiter& delimiter);
    MTDisplayPtr makeInner(MTInner& inner, quint64 index);
    // Places itself, advances the pen and places its scripts or limits.
    MTDisplayPtr makeLargeOp(const std::shared_ptr<MTLargeOperator>& op);
    MTDisplayPtr addLimitsToDisplay(const MTDisplayPtr& display, MTLargeOperator& op, double delta);
    double upperLimitGapFor(const MTDisplay& upperLimit) const;
    double lowerLimitGapFor(const MTDisplay& lowerLimit) const;
    MTDisplayPtr makeUnderline(MTUnderLine& underline);
    MTDisplayPtr makeOverline(MTOverLine& overline);

    // The horizontal constructions: accents, stacks, tables.
    MTDisplayPtr makeAccent(MTAccent& accent);
    bool isSingleCharAccentee(const MTAccent& accent) const;
    double getSkew(const MTAccent& accent, double accenteeWidth, MTGlyph accentGlyph) const;
    GlyphChoice findVariantGlyph(MTGlyph glyph, double maxWidth) const;
    GlyphChoice findStretchyVariantGlyph(MTGlyph glyph, double minWidth) const;
    MTDisplayPtr constructHorizontalGlyph(MTGlyph glyph, double width, MTRange range);
    MTDisplayPtr buildHorizontalExtensibleDisplay(const QString& glyphString, double width, MTRange range);
    enum class StackRole { Over = 0, Under = 1 };
    MTDisplayPtr buildStackConstruction(const MTMathStackConstructionPtr& construction, double width, StackRole role,
                                        MTRange range);
    MTDisplayPtr makeStack(MTMathStack& stack);
    MTDisplayPtr makeTable(MTMathTable& table);
    std::vector<std::vector<MTMathListDisplayPtr>> typesetCells(const MTMathTable& table,
                                                                std::vector<double>& columnWidths);
    MTMathListDisplayPtr makeRowWithColumns(const std::vector<MTMathListDisplayPtr>& cells, const MTMathTable& table,
                                            const std::vector<double>& columnWidths) const;
    void positionRows(const std::vector<MTMathListDisplayPtr>& rows, const MTMathTable& table) const;

    MTFontPtr m_font;
    MTFontPtr m_styleFont;
    MTLineStyle m_style = MTLineStyle::Display;
    bool m_cramped = false;
    bool m_spaced = false;
    std::vector<MTDisplayPtr> m_displayAtoms;
    QPointF m_currentPosition;
    MTLineText m_currentLine;
    std::vector<MTMathAtomPtr> m_currentAtoms;
    MTRange m_currentLineIndexRange = kMTNoRange;
};

} // namespace vontel::math

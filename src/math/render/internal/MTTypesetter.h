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
    void makeScripts(const MTMathAtomPtr& atom, const MTDisplayPtr& display, quint64 index, double delta);

    MTGlyph findGlyphForCharacterAtIndex(qsizetype index, const QString& string) const;

    // The vertical and horizontal constructions. Each returns the display it made (null for none).
    MTDisplayPtr makeFraction(MTFraction& fraction);
    std::shared_ptr<MTRadicalDisplay> makeRadical(const MTMathListPtr& radicand, MTRange range);
    MTDisplayPtr makeLargeOp(MTLargeOperator& op); // places itself, advances the pen and places its scripts
    MTDisplayPtr makeLargeDelimiter(MTLargeDelimiter& delimiter);
    MTDisplayPtr makeInner(MTInner& inner, quint64 index);
    MTDisplayPtr makeUnderline(MTUnderLine& underline);
    MTDisplayPtr makeOverline(MTOverLine& overline);
    MTDisplayPtr makeAccent(MTAccent& accent);
    MTDisplayPtr makeStack(MTMathStack& stack);
    MTDisplayPtr makeTable(MTMathTable& table);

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

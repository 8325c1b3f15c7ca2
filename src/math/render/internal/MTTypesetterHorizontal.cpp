// The typesetter's horizontal constructions: accents, stacks (stretchy arrows and braces, lists
// set over or under a base) and tables.
#include "math/render/internal/MTTypesetter.h"

#include "math/lib/MTException.h"

#include <algorithm>

namespace vontel::math {

namespace {

// Rows of a table: baselines 1.2 × size apart, at least 0.1 × size between rows, plus the openup.
constexpr double kOpenupPerSpacing = 0.3;
constexpr double kBaselineSkip = 1.2;
constexpr double kLineSkip = 0.1;

// Gives the smallest range that covers both, gaps included: location 2 length 3 joined with
// location 7 length 1 gives location 2 length 6. A range at kMTNotFound counts as absent, which
// lets makeRowWithColumns start its fold from one.
MTRange unionOf(MTRange a, MTRange b) {
    if (a.location == kMTNotFound)
        return b;
    if (b.location == kMTNotFound)
        return a;
    const quint64 start = std::min(a.location, b.location);
    const quint64 end = std::max(a.location + a.length, b.location + b.length);
    return MTRange{start, end - start};
}

} // namespace

// Looks for the widest variant that still fits. The walk stops at the first variant whose right
// edge passes maxWidth and steps back one, so it relies on the font listing variants from narrow
// to wide. With right edges 4, 6 and 9 and a maxWidth of 7, the third is too wide and the second
// is taken.
MTTypesetter::GlyphChoice MTTypesetter::findVariantGlyph(MTGlyph glyph, double maxWidth) const {
    const std::vector<MTGlyph> variants = m_styleFont->mathTable().getHorizontalVariantsForGlyph(glyph);
    mtAssert(!variants.empty(), "A glyph is always it's own variant, so number of variants should be > 0");
    // Stands when no variant is too wide: the last one is then the best fit.
    std::size_t chosen = variants.size() - 1;
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (m_styleFont->glyphMetrics(variants[i]).right > maxWidth) {
            // When even the first variant is too wide it is used anyway; the test also keeps the
            // unsigned index from wrapping below zero.
            chosen = i == 0 ? 0 : i - 1;
            break;
        }
    return glyphChoice(variants[chosen]);
}

// The opposite search to findVariantGlyph: the first variant at least minWidth wide. If none is,
// the last one comes back although it is too narrow, so the caller has to compare the width
// itself.
MTTypesetter::GlyphChoice MTTypesetter::findStretchyVariantGlyph(MTGlyph glyph, double minWidth) const {
    const std::vector<MTGlyph> variants = m_styleFont->mathTable().getHorizontalVariantsForGlyph(glyph);
    mtAssert(!variants.empty(), "A glyph is always its own variant, so numVariants should be > 0");
    for (MTGlyph variant : variants) {
        const GlyphChoice choice = glyphChoice(variant);
        if (choice.width >= minWidth)
            return choice;
    }
    return glyphChoice(variants.back());
}

// Builds the glyph from the font's horizontal parts. Null means that the font has no parts for it
// or that constructGlyphWithParts cannot reach the width; buildHorizontalExtensibleDisplay then
// falls back to a ready-made variant.
MTDisplayPtr MTTypesetter::constructHorizontalGlyph(MTGlyph glyph, double width, MTRange range) {
    const auto parts = m_styleFont->mathTable().getHorizontalGlyphAssemblyForGlyph(glyph);
    if (!parts || parts->empty())
        return nullptr;
    Assembly assembly;
    if (!constructGlyphWithParts(*parts, width, assembly))
        return nullptr;
    std::vector<QPointF> positions;
    double ascent = 0;
    double descent = 0;
    for (std::size_t i = 0; i < assembly.glyphs.size(); ++i) {
        positions.emplace_back(double(assembly.offsets[i]), 0);
        const MTGlyphMetrics metrics = m_styleFont->glyphMetrics(assembly.glyphs[i]);
        // The parts share one baseline, so the tallest and the deepest of them set the extent of
        // the whole.
        ascent = std::max(ascent, metrics.ascent);
        descent = std::max(descent, metrics.descent);
    }
    auto display = std::make_shared<MTHorizontalGlyphAssemblyDisplay>(assembly.glyphs, positions, m_styleFont, range);
    display->setAscent(ascent);
    display->setDescent(descent);
    // The size reached, which can exceed the requested width when the tightest layout is already
    // longer.
    display->setWidth(assembly.size);
    return display;
}

// True for a list of exactly one atom with a one-character nucleus and no scripts. makeAccent has
// to ask before it moves the accent's scripts onto that atom, because the answer turns false
// afterwards.
bool MTTypesetter::isSingleCharAccentee(const MTAccent& accent) const {
    if (!accent.innerList || accent.innerList->atoms().size() != 1)
        return false;
    const MTMathAtomPtr& inner = accent.innerList->atoms().front();
    return unicodeLength(inner->nucleus()) == 1 && !inner->superScript() && !inner->subScript();
}

// The shift that brings the accent's attachment point over that of the accentee. A longer accentee
// is attached at its middle: with a width of 10 and an accent attached at 2, the shift is 5 - 2 =
// 3. A single character uses its own attachment point from the font, which suits slanted letters
// better than the middle.
double MTTypesetter::getSkew(const MTAccent& accent, double accenteeWidth, MTGlyph accentGlyph) const {
    if (accent.nucleus().isEmpty())
        return 0;
    const MTFontMathTable& table = m_styleFont->mathTable();
    const double accentAdjust = table.getTopAccentAdjustment(accentGlyph);
    double accenteeAdjust = accenteeWidth / 2;
    if (isSingleCharAccentee(accent)) {
        const QString& nucleus = accent.innerList->atoms().front()->nucleus();
        // QString counts UTF-16 units, so a single character may take two of them and the index
        // need not be 0.
        accenteeAdjust = table.getTopAccentAdjustment(findGlyphForCharacterAtIndex(nucleus.size() - 1, nucleus));
    }
    return accenteeAdjust - accentAdjust;
}

// Typesets the accentee bare to size and place the accent, then typesets it again if it has to
// take over the accent's scripts. The atom is changed on the way: its inner list is filled in and
// its scripts may move to the inner atom.
MTDisplayPtr MTTypesetter::makeAccent(MTAccent& accent) {
    const MTMathListPtr innerList = orEmptyList(accent.innerList);
    // Stored back so that isSingleCharAccentee and getSkew, which read the atom, see the same list
    // that is typeset here.
    accent.innerList = innerList;
    MTMathListDisplayPtr accentee = createLineForMathList(innerList, m_font, m_style, true);
    if (accent.nucleus().isEmpty()) {
        // Placed at the pen like every other construction (left where it was, it would sit at the line's start).
        accentee->setPosition(m_currentPosition);
        return accentee;
    }
    const QString& nucleus = accent.nucleus();
    const MTGlyph accentGlyph = findGlyphForCharacterAtIndex(nucleus.size() - 1, nucleus);
    const GlyphChoice variant = findVariantGlyph(accentGlyph, accentee->width());
    // The accent glyph is drawn to sit on a base of accentBaseHeight, so it is raised just by what
    // the accentee has above that. With a base height of 4.5, an ascent of 7 raises it by 2.5 and
    // an ascent of 3 by 0.
    const double delta = std::min(accentee->ascent(), m_styleFont->mathTable().accentBaseHeight());
    const double height = accentee->ascent() - delta;
    const double skew = getSkew(accent, accentee->width(), variant.glyph);
    auto glyph = glyphDisplay(variant, accent.indexRange());
    glyph->setPosition(QPointF(skew, height));

    if (isSingleCharAccentee(accent) && (accent.superScript() || accent.subScript())) {
        // The scripts belong to the letter under the accent, so the accent sits over the letter alone.
        const MTMathAtomPtr& inner = innerList->atoms().front();
        inner->setSuperScript(accent.superScript());
        inner->setSubScript(accent.subScript());
        // Cleared here because the inner atom now carries the scripts; left on both atoms, they
        // could be set twice.
        accent.setSuperScript(nullptr);
        accent.setSubScript(nullptr);
        accentee = createLineForMathList(innerList, m_font, m_style, m_cramped);
    }

    auto display = std::make_shared<MTAccentDisplay>(glyph, accentee, accent.indexRange());
    // The accent adds no width of its own; one wider than the accentee hangs over the sides.
    display->setWidth(accentee->width());
    display->setDescent(accentee->descent());
    // The accent stays where the bare letter put it: a superscript taken in raises the accentee, not the
    // accent (TeX's rule 12), so the top is the higher of the two, not the accent lifted by the script.
    display->setAscent(std::max(accentee->ascent(), height + glyph->ascent()));
    display->setPosition(m_currentPosition);
    return display;
}

// Tries a ready-made variant first, then an assembly of parts, and last the widest variant even if
// it is too short. An empty string or a character without a glyph gives null, which makeStack
// treats as nothing on that side.
MTDisplayPtr MTTypesetter::buildHorizontalExtensibleDisplay(const QString& glyphString, double width, MTRange range) {
    if (glyphString.isEmpty())
        return nullptr;
    const MTGlyph glyph = findGlyphForCharacterAtIndex(glyphString.size() - 1, glyphString);
    if (glyph == 0)
        return nullptr;
    const GlyphChoice stretchy = findStretchyVariantGlyph(glyph, width);
    if (stretchy.width < width)
        if (auto assembly = constructHorizontalGlyph(glyph, width, range))
            return assembly;
    return glyphDisplay(stretchy, range);
}

// Width matters just to an extensible glyph and role just to a list, where it selects the
// cramping. The construction pointer is followed unchecked, so makeStack tests it before calling.
MTDisplayPtr MTTypesetter::buildStackConstruction(const MTMathStackConstructionPtr& construction, double width,
                                                  StackRole role, MTRange range) {
    switch (construction->kind()) {
    case MTMathStackConstruction::Kind::ExtensibleGlyph:
        return buildHorizontalExtensibleDisplay(construction->glyph(), width, range);
    case MTMathStackConstruction::Kind::MathList: {
        // The construction's list is shared: typeset a copy.
        const MTMathListPtr list = construction->list() ? construction->list()->copy() : MTMathList::make();
        return createLineForMathList(list, m_font, scriptStyle(),
                                     role == StackRole::Under ? subscriptCramped() : superScriptCramped());
    }
    case MTMathStackConstruction::Kind::Rule:
        mtRaise(kMTAssertionException, "Rule construction not yet implemented (reserved for \\overline migration).");
    }
    return nullptr;
}

// Builds what goes over and under to the width of the base, then centres all three in the widest
// of them. The base keeps its baseline at 0, so the stack lines up with the text around it.
MTDisplayPtr MTTypesetter::makeStack(MTMathStack& stack) {
    const auto base = createLineForMathList(orEmptyList(stack.innerList), m_font, m_style, m_cramped);
    const double baseWidth = base->width();
    MTDisplayPtr over;
    MTDisplayPtr under;
    if (stack.over)
        over = buildStackConstruction(stack.over, baseWidth, StackRole::Over, stack.indexRange());
    if (stack.under)
        under = buildStackConstruction(stack.under, baseWidth, StackRole::Under, stack.indexRange());

    const MTFontMathTable& table = m_styleFont->mathTable();
    // A list is spaced like the limit of a large operator, with a gap that depends on its own
    // height, while a glyph gets the font's fixed stretch stack gap. A construction may also have
    // given null, hence the second test before it is dereferenced.
    const bool overIsList = stack.over && stack.over->kind() == MTMathStackConstruction::Kind::MathList;
    const bool underIsList = stack.under && stack.under->kind() == MTMathStackConstruction::Kind::MathList;
    const double overGap = overIsList && over ? upperLimitGapFor(*over) : table.stretchStackGapAboveMin();
    const double underGap = underIsList && under ? lowerLimitGapFor(*under) : table.stretchStackGapBelowMin();

    double width = baseWidth;
    if (over)
        width = std::max(width, over->width());
    if (under)
        width = std::max(width, under->width());
    // With a base 10 wide under a list 16 wide, the base moves right by 3 and the list starts at
    // 0.
    base->setPosition(QPointF((width - baseWidth) / 2, 0));
    // Positions are baselines and y grows upwards. With a base ascent of 7, a gap of 2 and an over
    // part descending 1, its baseline lies at 10 and its lower edge at 9, just the gap above the
    // base.
    if (over)
        over->setPosition(QPointF((width - over->width()) / 2, overGap + base->ascent() + over->descent()));
    if (under)
        under->setPosition(QPointF((width - under->width()) / 2, -(underGap + base->descent() + under->ascent())));

    auto display = std::make_shared<MTStackDisplay>(base, over, under, stack.indexRange());
    display->setPosition(m_currentPosition);
    display->setWidth(width);
    display->setAscent(base->ascent() + (over ? overGap + over->ascent() + over->descent() : 0));
    display->setDescent(base->descent() + (under ? underGap + under->ascent() + under->descent() : 0));
    return display;
}

// Works in a fixed order: all cells are typeset first because a column's width is known only after
// its last cell, then each row is laid out with those widths, and then the rows are stacked.
MTDisplayPtr MTTypesetter::makeTable(MTMathTable& table) {
    // An empty table ends here, as positionRows reads the first and last row and needs at least
    // one.
    if (table.numColumns() == 0 || table.numRows() == 0) {
        auto empty = std::make_shared<MTMathListDisplay>(std::vector<MTDisplayPtr>{}, table.indexRange());
        empty->setPosition(m_currentPosition);
        return empty;
    }
    std::vector<double> columnWidths(table.numColumns(), 0.0);
    const auto cells = typesetCells(table, columnWidths);
    std::vector<MTMathListDisplayPtr> rows;
    rows.reserve(cells.size());
    for (const auto& rowCells : cells)
        rows.push_back(makeRowWithColumns(rowCells, table, columnWidths));
    positionRows(rows, table);
    auto display = std::make_shared<MTMathListDisplay>(std::vector<MTDisplayPtr>(rows.begin(), rows.end()),
                                                       table.indexRange());
    display->setPosition(m_currentPosition);
    return display;
}

// Typesets each cell and widens its column to fit. columnWidths comes in zeroed with one entry per
// column, since the widths only grow from their starting values.
std::vector<std::vector<MTMathListDisplayPtr>> MTTypesetter::typesetCells(const MTMathTable& table,
                                                                          std::vector<double>& columnWidths) {
    std::vector<std::vector<MTMathListDisplayPtr>> result;
    result.reserve(table.cells.size());
    for (const auto& row : table.cells) {
        std::vector<MTMathListDisplayPtr> displays;
        displays.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            auto cell = createLineForMathList(orEmptyList(row[i]), m_font, m_style, false);
            columnWidths[i] = std::max(columnWidths[i], cell->width());
            displays.push_back(std::move(cell));
        }
        result.push_back(std::move(displays));
    }
    return result;
}

// Places the cells of one row on a common baseline. x advances by the column's width and not the
// cell's, which keeps columns aligned from row to row. With widths 10 and 6 and a spacing of 4,
// the second column starts at 14, and a right-aligned cell 2 wide in it lands at 18.
MTMathListDisplayPtr MTTypesetter::makeRowWithColumns(const std::vector<MTMathListDisplayPtr>& cells,
                                                      const MTMathTable& table,
                                                      const std::vector<double>& columnWidths) const {
    double x = 0;
    MTRange range{kMTNotFound, 0};
    const double columnSpacing = table.interColumnSpacing * m_styleFont->mathTable().muUnit();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const MTMathListDisplayPtr& cell = cells[i];
        const double columnWidth = columnWidths[i];
        double cellX = x;
        switch (table.getAlignmentForColumn(i)) {
        case MTColumnAlignment::Left: break;
        case MTColumnAlignment::Right: cellX = x + (columnWidth - cell->width()); break;
        default: cellX = x + (columnWidth - cell->width()) / 2; break;
        }
        cell->setPosition(QPointF(cellX, 0));
        range = unionOf(range, cell->range());
        x += columnWidth + columnSpacing;
    }
    return std::make_shared<MTMathListDisplay>(std::vector<MTDisplayPtr>(cells.begin(), cells.end()), range);
}

// Stacks baselines downwards from 0, then moves all rows together. At size 10 without openup, the
// usual skip is 12: neighbours needing 11 keep it, while neighbours needing 14 get 14 + 1 = 15.
void MTTypesetter::positionRows(const std::vector<MTMathListDisplayPtr>& rows, const MTMathTable& table) const {
    const double size = m_styleFont->fontSize();
    const double openup = table.interRowAdditionalSpacing * kOpenupPerSpacing * size;
    const double baselineSkip = kBaselineSkip * size + openup;
    const double lineSkip = kLineSkip * size + openup;
    const double lineSkipLimit = openup;
    double y = 0;
    const double ascent = rows.front()->ascent();
    rows.front()->setPosition(QPointF(0, 0));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double touching = rows[i - 1]->descent() + rows[i]->ascent();
        double skip = baselineSkip;
        // The openup is on both sides of this test and cancels out, so extra spacing moves rows
        // apart without changing which of them count as too tall.
        if (skip - touching < lineSkipLimit)
            skip = touching + lineSkip;
        y -= skip;
        rows[i]->setPosition(QPointF(0, y));
    }
    // y is the last baseline, zero or negative, so this is the depth of the whole table below the
    // first baseline.
    const double descent = -y + rows.back()->descent();
    // Centred on the math axis.
    const double shift = 0.5 * (ascent - descent) - m_styleFont->mathTable().axisHeight();
    for (const auto& row : rows)
        row->setPosition(QPointF(row->position().x(), row->position().y() - shift));
}

} // namespace vontel::math

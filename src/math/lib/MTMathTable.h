#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTMathTable : public MTMathAtom {
public:
    explicit MTMathTable(const QString& environment = QString());
    MTMathTable(MTMathAtomType type, const QString& value);

    std::vector<MTColumnAlignment> alignments;
    std::vector<std::vector<MTMathListPtr>> cells;
    QString environment; // empty for a table without an environment
    double interColumnSpacing = 0;        // mu
    double interRowAdditionalSpacing = 0; // multiples of 0.3 of the font size

    // Grows the table with empty rows and cells as needed.
    void setCell(const MTMathListPtr& list, std::size_t row, std::size_t column);
    void setAlignment(MTColumnAlignment alignment, std::size_t column);
    MTColumnAlignment getAlignmentForColumn(std::size_t column) const;
    std::size_t numRows() const { return cells.size(); }
    std::size_t numColumns() const;
    // The cell without the atom that the factory put at its head for layout.
    MTMathListPtr serializedCellAtRow(std::size_t row, std::size_t column) const;

    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathTable(const MTMathTable&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathTable(*this)); }
    void deepCopyOwnLists() override;
    void finalizeOwnLists() override;
};

} // namespace vontel::math

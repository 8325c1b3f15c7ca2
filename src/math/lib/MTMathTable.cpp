/*
 * Keeps a grid of math lists and writes it out as LaTeX. Cells and column alignments are separate
 * vectors that grow on demand, so rows may differ in length and alignments may cover fewer columns
 * than the cells do. Writing goes through serializedCellAtRow, which leaves out a head atom that
 * exists for layout.
 */
#include "math/lib/MTMathTable.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathList.h"

#include <algorithm>

namespace vontel::math {

MTMathTable::MTMathTable(const QString& environment)
    : MTMathAtom(MTMathAtomType::Table, QString()), environment(environment) {}

// The text argument is ignored and the environment starts empty; a type other than Table goes to
// mtRaise.
MTMathTable::MTMathTable(MTMathAtomType type, const QString&) : MTMathTable(QString()) {
    if (type != MTMathAtomType::Table)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathTable", "init"));
}

// Stores the given pointer, not a copy. On an empty table, row 2 and column 3 give two empty rows,
// then a row of three empty lists followed by the new cell.
void MTMathTable::setCell(const MTMathListPtr& list, std::size_t row, std::size_t column) {
    mtAssert(list != nullptr, QStringLiteral("Invalid parameter not satisfying: list"));
    if (cells.size() <= row)
        cells.resize(row + 1);
    auto& cellsOfRow = cells[row];
    // Padding stops at column, so an equal size below means append and a larger one means replace.
    while (cellsOfRow.size() < column)
        cellsOfRow.push_back(MTMathList::make());
    if (cellsOfRow.size() == column)
        cellsOfRow.push_back(list);
    else
        cellsOfRow[column] = list;
}

void MTMathTable::setAlignment(MTColumnAlignment alignment, std::size_t column) {
    // The filler is Center, the same answer getAlignmentForColumn gives for columns past the end.
    if (alignments.size() <= column)
        alignments.resize(column + 1, MTColumnAlignment::Center);
    alignments[column] = alignment;
}

MTColumnAlignment MTMathTable::getAlignmentForColumn(std::size_t column) const {
    return column < alignments.size() ? alignments[column] : MTColumnAlignment::Center;
}

// The longest row counts, as rows can be ragged; an empty table gives 0.
std::size_t MTMathTable::numColumns() const {
    std::size_t columns = 0;
    for (const auto& row : cells)
        columns = std::max(columns, row.size());
    return columns;
}

MTMathListPtr MTMathTable::serializedCellAtRow(std::size_t row, std::size_t column) const {
    const MTMathListPtr& cell = cells.at(row).at(column);
    // Must come before front(), which is undefined on an empty list.
    if (!cell || cell->atoms().empty())
        return cell;
    const MTMathAtomPtr& first = cell->atoms().front();
    // cases cells carry the same head style as matrices; without stripping it a round trip
    // would add a second one.
    const bool styleHead = (environment == u"matrix" || environment == u"cases")
                           && first->type() == MTMathAtomType::Style;
    // Only the second column is tested for the empty spacer.
    const bool spacerHead = (environment == u"eqalign" || environment == u"aligned" || environment == u"split")
                            && column == 1 && first->type() == MTMathAtomType::Ordinary && first->nucleus().isEmpty();
    if (!styleHead && !spacerHead)
        return cell;
    // Builds a new list, so the stored cell keeps its head atom.
    return MTMathList::mathListWithAtomsArray({cell->atoms().begin() + 1, cell->atoms().end()});
}

void MTMathTable::deepCopyOwnLists() {
    for (auto& row : cells)
        for (auto& cell : row)
            cell = copyOf(cell);
}

void MTMathTable::finalizeOwnLists() {
    for (auto& row : cells)
        for (auto& cell : row)
            cell = finalizedOf(cell);
}

void MTMathTable::appendLaTeXToString(QString& str) const {
    if (!environment.isEmpty())
        str += QStringLiteral("\\begin{%1}").arg(environment);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            if (column > 0)
                str += u'&';
            str += latex::fromList(serializedCellAtRow(row, column));
        }
        if (row + 1 < cells.size())
            str += QStringLiteral("\\\\ ");
    }
    if (!environment.isEmpty())
        str += QStringLiteral("\\end{%1}").arg(environment);
}

} // namespace vontel::math

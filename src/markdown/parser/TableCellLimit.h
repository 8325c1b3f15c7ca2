#pragma once

#include <QByteArray>
#include <QString>

namespace vontel::markdown {

// Keeps the table cells of a text in proportion to its length. This cmark-gfm pads every row of a
// table to the head's number of columns, so a wide head over many short rows would make cells by
// the million; past the budget a table is ended with a blank line, and the rows beyond it stay in
// the text as paragraphs. Tables are found as the parser finds them, counting generously: a
// delimiter row after a non-blank line opens one, and every non-blank line up to the next blank
// line is a row of as many cells as the delimiter row has columns. Any thread.
class TableCellLimit {
public:
    // Far beyond what any real answer's tables hold, padding included.
    static constexpr qsizetype kBaseCells = 8192;
    static constexpr qsizetype kCharactersPerCell = 2;

    static qsizetype budget(qsizetype textLength) { return kBaseCells + textLength / kCharactersPerCell; }

    // The text itself when its tables fit the budget.
    static QString apply(const QString& text);
    static QByteArray apply(const QByteArray& utf8);
};

}  // namespace vontel::markdown

#pragma once

#include <QByteArray>
#include <QString>

namespace vontel::markdown {

// Keeps the work of a text's tables in proportion to its length. cmark-gfm 0.29.0.gfm.6 pads every row of
// a table to the head's number of columns, so a wide head over many short rows would make cells by
// the million, and it collects a row's cells in a list it walks once per cell, so a line of
// thousands of pipes costs millions of steps wherever a table row is read. Past the cell budget,
// before a row with too many pipes, and before the delimiter row of a table too wide (or under a
// head with too many pipes), a blank line ends the table or keeps it from starting; the lines
// stay in the text as paragraphs. Tables are found as the parser finds them, counting generously:
// a delimiter row after a non-blank line opens one, and every non-blank line up to the next
// blank line is a row of as many cells as the delimiter row has columns. Any thread.
class TableCellLimit {
public:
    // Far beyond what any real answer's tables hold, padding included.
    static constexpr qsizetype kBaseCells = 8192;
    static constexpr qsizetype kCharactersPerCell = 4;
    static constexpr qsizetype kMaxColumns = 64;
    static constexpr qsizetype kMaxRowPipes = kMaxColumns + 1;

    static qsizetype budget(qsizetype textLength) { return kBaseCells + textLength / kCharactersPerCell; }

    // What one pass counted over its text.
    struct Tally {
        qsizetype cells = 0;
        qsizetype widestTable = 0;
        // Whether the pass ended a table early or kept one from starting.
        bool changed = false;

        // Whether a text made from the one counted by adding `rows` lines, and nothing else,
        // `length` units long, is still one the limit leaves as it is. Lines added inside a
        // table are rows of it; lines added anywhere else change nothing.
        bool fitsWith(qsizetype rows, qsizetype length) const {
            return !changed && cells + rows * widestTable <= budget(length);
        }
    };

    // The text itself when its tables fit the budget.
    static QString apply(const QString& text, Tally* tally = nullptr);
    static QByteArray apply(const QByteArray& utf8);
};

}  // namespace vontel::markdown

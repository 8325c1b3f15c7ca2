/*
 * Walks a text line by line and adds a blank line wherever a table, open or about to open, would
 * pass a cell, column or pipe limit. One template serves UTF-16 and UTF-8 text, so both overloads
 * follow the same rules. The walk carries the open table's column count, the cells spent so far
 * over all tables, and what it saw of the previous line. Output is built only from the first break
 * on; without one the input is returned as it came.
 */
#include "markdown/parser/TableCellLimit.h"

#include "markdown/parser/MarkdownLines.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <type_traits>

namespace vontel::markdown {

namespace {

template <typename Char>
char16_t code(Char c) {
    return MarkdownLines::code(c);
}

// An empty line is blank; a line with a form feed or vertical tab is not, though isTableSpace
// skips both.
template <typename View>
bool isBlank(View line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (code(line[i]) != u' ' && code(line[i]) != u'\t')
            return false;
    }
    return true;
}

bool isTableSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// The columns of a delimiter row (`| :--- | ---: |`), after any indentation and quote markers;
// 0 for any other line.
template <typename View>
qsizetype delimiterColumns(View line) {
    // For `| :--- | ---: |` the first pipe is skipped, two cells are counted, and the last pipe
    // leads to an empty round that ends the loop: 2. A bare `---` gives 1.
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && (isTableSpace(code(line[i])) || code(line[i]) == u'>'))
        ++i;
    if (i < size && code(line[i]) == u'|')
        ++i;
    qsizetype columns = 0;
    for (;;) {
        while (i < size && isTableSpace(code(line[i])))
            ++i;
        const bool colon = i < size && code(line[i]) == u':';
        if (colon)
            ++i;
        const qsizetype dashes = i;
        while (i < size && code(line[i]) == u'-')
            ++i;
        if (i == dashes && colon)
            return 0;  // a cell of a lone colon: no delimiter row
        if (i == dashes)
            break;
        if (i < size && code(line[i]) == u':')
            ++i;
        while (i < size && isTableSpace(code(line[i])))
            ++i;
        ++columns;
        if (i >= size || code(line[i]) != u'|')
            break;
        ++i;
    }
    while (i < size && isTableSpace(code(line[i])))
        ++i;
    return i == size ? columns : 0;
}

template <typename String>
String limited(const String& text, TableCellLimit::Tally* tally) {
    using View = std::conditional_t<std::is_same_v<String, QString>, QStringView, QByteArrayView>;
    const View view(text);
    // Measured in the string's own units, so text outside ASCII gets a larger budget as UTF-8 than
    // as UTF-16.
    const qsizetype budget = TableCellLimit::budget(text.size());
    qsizetype cells = 0;
    qsizetype columns = 0;  // of the open table; 0 outside tables
    qsizetype widest = 0;
    bool previousBlank = true;
    qsizetype previousPipes = 0;
    qsizetype previousEnd = 0;
    String out;
    bool changed = false;
    // Everything in `view` before this index is already in `out`, once a break has been made.
    qsizetype copied = 0;
    // A blank line before `start`, written with the previous line's own line end, so that a lone
    // CR before it cannot turn into half of a CR LF.
    const auto breakBefore = [&](qsizetype start) {
        if (!changed)
            out.reserve(text.size() + text.size() / 16);
        changed = true;
        out.append(view.sliced(copied, start - copied));
        out.append(view.sliced(previousEnd, start - previousEnd));
        copied = start;
        previousBlank = true;
    };
    LineEndFinder<View> lineEnds(view);
    ForwardFinder<View> pipeFinder(view, '|');
    for (qsizetype start = 0; start < view.size();) {
        const qsizetype end = lineEnds.lineEnd(start);
        const View line = view.sliced(start, end - start);
        const bool blank = isBlank(line);
        const qsizetype pipes = pipeFinder.countIn(start, end);
        if (columns > 0) {
            if (blank) {
                columns = 0;
            } else if (cells + columns > budget || pipes > TableCellLimit::kMaxRowPipes) {
                // The line that overran cannot open a table itself, as `previousBlank` is now
                // true, but it can be the head of one that the next line opens.
                breakBefore(start);
                columns = 0;
            } else {
                // A row costs the full column count, however few cells it holds. With 4000
                // characters the budget is 9192, so at 64 columns 143 lines cost 9152 and the next
                // one ends the table.
                cells += columns;
            }
        }
        if (columns == 0 && !blank && !previousBlank) {
            if (const qsizetype found = delimiterColumns(line); found > 0) {
                // `previousPipes` belongs to the line above, which would be the head.
                if (cells + found > budget || found > TableCellLimit::kMaxColumns ||
                    previousPipes > TableCellLimit::kMaxRowPipes) {
                    breakBefore(start);
                } else {
                    cells += found;
                    columns = found;
                    widest = std::max(widest, found);
                }
            }
        }
        previousBlank = blank;
        previousPipes = pipes;
        previousEnd = end;
        start = MarkdownLines::nextLineStart(view, end);
    }
    if (tally != nullptr)
        *tally = {cells, widest, changed};
    if (!changed)
        return text;
    out.append(view.sliced(copied));
    return out;
}

}  // namespace

QString TableCellLimit::apply(const QString& text, Tally* tally) {
    return limited(text, tally);
}

QByteArray TableCellLimit::apply(const QByteArray& utf8) {
    return limited(utf8, nullptr);
}

}  // namespace vontel::markdown

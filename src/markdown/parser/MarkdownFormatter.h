#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/MarkdownNode.h"

#include <QString>

#include <utility>
#include <vector>

namespace vontel::markdown {

// Prints parts of a tree back as Markdown text.
class MarkdownFormatter {
public:
    // Nesting below this depth is printed as its plain text.
    static constexpr int kMaxInlineDepth = 64;

    // A table as GitHub Markdown: one line per row, columns padded to a common width, the
    // delimiter row carrying the column alignments. Empty for a node that is not a table.
    static QString formatTable(const MarkdownNode& table);

    // The inline content of a node as Markdown, on one line (breaks become spaces).
    static QString formatInline(const MarkdownNode& container);

    // A table printed as formatTable prints it, its rows taken in parts: the rows of a streamed
    // table that are kept are printed once, and again only when a later row widens a column.
    // One thread at a time.
    class PrintedTable {
    public:
        // The table's head, then its body rows from `firstRow` up to `endRow` (-1: all).
        static PrintedTable of(const MarkdownNode& table, qsizetype firstRow = 0, qsizetype endRow = -1);
        // Only body rows, to follow another part.
        static PrintedTable bodyOf(const MarkdownNode& table, qsizetype firstRow = 0);
        void appendRows(const MarkdownNode& table, qsizetype firstRow, qsizetype endRow);

        // The table with the body rows of `more` after its own: its own rows, printed once while
        // the widths hold, are the head and shared.
        JoinedText text(const PrintedTable* more = nullptr) const;

    private:
        void appendRow(const MarkdownNode& table, cmark_node* row);
        void print(QString& out, qsizetype row, const std::vector<int>& widths) const;
        qsizetype rowCount() const { return qsizetype(m_rowStarts.size()); }

        bool m_head = false;
        std::vector<TableColumnAlignment> m_alignments;
        // The printed cells, all in one text: a cell is a stretch of it, a row a run of cells.
        QString m_text;
        std::vector<std::pair<qsizetype, qsizetype>> m_cells;
        std::vector<size_t> m_rowStarts;
        size_t m_columns = 0;
        std::vector<int> m_widest;
        // The rows printed so, at these widths.
        mutable QString m_printed;
        mutable std::vector<int> m_printedWidths;
    };
};

}  // namespace vontel::markdown

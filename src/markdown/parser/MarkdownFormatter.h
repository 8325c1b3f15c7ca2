#pragma once

#include "markdown/parser/MarkdownNode.h"

#include <QString>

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
};

}  // namespace vontel::markdown

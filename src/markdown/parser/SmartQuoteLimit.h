#pragma once

#include "markdown/parser/MarkdownNode.h"

#include <QString>

namespace vontel::markdown {

// Keeps cmark-gfm's smart punctuation linear. For each closing quote cmark-gfm 0.29.0.gfm.6 walks
// back over the paragraph's open delimiters to the nearest opening quote, and a quote it has
// paired stays on that list, so a paragraph of thousands of quotes costs seconds. The walk is
// worked out in advance, block by block, on cmark-gfm's own parse of the text without smart
// punctuation. The rule: a block (a paragraph, a heading, a table cell) whose walk would pass its
// budget is shown without smart punctuation, its quotes, dashes and ellipses as typed, and a
// table row with such a cell shows all its cells so; nothing else in the answer changes: the
// block's reference definitions still define, and every other block is cmark-gfm's smart parse.
// Any thread.
class SmartQuoteLimit {
public:
    // Steps of the walk a block may cost: so many for each character, and a floor that no
    // ordinary paragraph comes near.
    struct Budget {
        qint64 perCharacter = 64;
        qint64 floor = 4096;
        qint64 of(qint64 characters) const { return floor + perCharacter * characters; }
    };

    // Parses like MarkdownTree::parseAsIs with smart punctuation; the text must already be held
    // to the table cell budget (TableCellLimit).
    static MarkdownNode parse(const QString& text, TreeMemory memory = TreeMemory::arena);
    static MarkdownNode parse(const QString& text, Budget budget, TreeMemory memory = TreeMemory::arena);
};

}  // namespace vontel::markdown

#include "markdown/parser/scanners/PartialEmphasisScanner.h"

#include "markdown/parser/scanners/PartialMarkup.h"

namespace vontel::markdown {

MarkdownNode PartialEmphasisScanner::scan(const MarkdownNode& document) const {
    const MarkdownNode last = rightMostDescendant(document);
    if (last.kind() == MarkdownNodeKind::text)
        return last;
    if (last.kind() != MarkdownNodeKind::tableCell || last.parent().kind() != MarkdownNodeKind::tableRow)
        return {};
    // cmark-gfm pads a short body row with empty cells; the text so far is in the last filled one.
    MarkdownNode filled;
    for (MarkdownNode cell = last.parent().firstChild(); cell; cell = cell.nextSibling()) {
        if (cell.kind() == MarkdownNodeKind::tableCell && cell.hasChildren())
            filled = cell;
    }
    if (!filled)
        return {};
    const MarkdownNode text = rightMostDescendant(filled);
    return text.kind() == MarkdownNodeKind::text ? text : MarkdownNode();
}

}  // namespace vontel::markdown

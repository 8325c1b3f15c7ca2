/*
 * Scans for a paragraph that looks like the start of a table, then has a rewriter empty that
 * paragraph.
 */
#include "markdown/parser/rewriters/PartialTableMarkupPostParsingRewriter.h"

#include "markdown/parser/rewriters/PartialTableRewriter.h"

namespace vontel::markdown {

MarkdownNode PartialTableMarkupPostParsingRewriter::rewriteIfApplicable(const MarkdownNode& document) const {
    const MarkdownNode target = m_scanner.scan(document);
    if (!target)
        return {};
    // Made anew for each call, since it keeps the target found in this document.
    PartialTableRewriter rewriter(target);
    const MarkdownNode result = rewriter.visit(document);
    return result.kind() == MarkdownNodeKind::document ? result : MarkdownNode();
}

}  // namespace vontel::markdown

/*
 * Joins the emphasis scanner to its rewriter: the text node the scan picks becomes the target of
 * one pass over the document.
 */
#include "markdown/parser/rewriters/PartialStrongMarkupPostParsingRewriter.h"

#include "markdown/parser/rewriters/PartialEmphasisRewriter.h"

namespace vontel::markdown {

MarkdownNode PartialStrongMarkupPostParsingRewriter::rewriteIfApplicable(const MarkdownNode& document) const {
    const MarkdownNode target = m_scanner.scan(document);
    if (!target)
        return {};
    PartialEmphasisRewriter rewriter(target);
    const MarkdownNode result = rewriter.visit(document);
    // A result that is not a document counts as no repair.
    return result.kind() == MarkdownNodeKind::document ? result : MarkdownNode();
}

}  // namespace vontel::markdown

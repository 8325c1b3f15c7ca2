#pragma once

#include "markdown/parser/MarkupRewriter.h"

namespace vontel::markdown {

// Turns the unclosed emphasis at the end of one text node (the target) into a strong or emphasis
// node, and a double opener that cmark-gfm closed with a single marker into strong text. Only the
// inline container that holds the target changes. Made for one application.
class PartialEmphasisRewriter final : public MarkupRewriter {
public:
    explicit PartialEmphasisRewriter(MarkdownNode targetNode) : m_targetNode(std::move(targetNode)) {}

protected:
    MarkdownNode visitParagraph(const MarkdownNode& node) override { return rewriteContainer(node); }
    MarkdownNode visitHeading(const MarkdownNode& node) override { return rewriteContainer(node); }
    MarkdownNode visitTableCell(const MarkdownNode& node) override { return rewriteContainer(node); }

private:
    MarkdownNode rewriteContainer(const MarkdownNode& container);
    bool rewriteIfNeeded(MarkdownNode container);
    bool rewriteEmphasisToStrongIfNeeded(MarkdownNode container);

    MarkdownNode m_targetNode;
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/parser/MarkupRewriter.h"

namespace vontel::markdown {

// Empties one paragraph (the target) that holds the raw first lines of a table still arriving;
// the paragraph stays in the tree. Made for one application.
class PartialTableRewriter final : public MarkupRewriter {
public:
    explicit PartialTableRewriter(MarkdownNode targetParagraph) : m_targetParagraph(std::move(targetParagraph)) {}

protected:
    MarkdownNode visitParagraph(const MarkdownNode& node) override {
        if (node == m_targetParagraph) {
            MarkdownNode paragraph = node;
            paragraph.removeAllChildren();
        }
        return node;
    }

private:
    MarkdownNode m_targetParagraph;
};

}  // namespace vontel::markdown

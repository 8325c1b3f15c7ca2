#pragma once

#include "markdown/citation/CitationCoder.h"
#include "markdown/parser/MarkdownNode.h"

#include <QString>

namespace vontel::markdown {

// Markdown reduced to plain text: list markers and table tabs written out, headings optionally
// dropped, citation links replaced by their titles. On a document node, the blocks' texts are
// joined with blank lines and trimmed. Nesting below a fixed depth gives the tree's own plain
// text, so deep input cannot exhaust the stack.
class PlainTextExtraction {
public:
    static constexpr int kMaxDepth = 64;

    static QString extract(const MarkdownNode& node, bool removeHeading, const CitationCoder& coder);
};

inline QString extractPlainText(const MarkdownNode& node, bool removeHeading, const CitationCoder& coder) {
    return PlainTextExtraction::extract(node, removeHeading, coder);
}

}  // namespace vontel::markdown

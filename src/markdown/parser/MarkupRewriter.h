#pragma once

#include "markdown/parser/MarkdownNode.h"

namespace vontel::markdown {

// Walks a tree with one visit per node kind. A visit returns what the node becomes: the node
// itself (kept), another node of the same tree (put in its place) or a null node (removed).
// The default visit rewrites the children in order and keeps the node. Below a fixed depth the
// default stops descending, so outside input cannot exhaust the stack.
class MarkupRewriter {
public:
    static constexpr int kMaxDepth = 256;

    virtual ~MarkupRewriter() = default;

    MarkdownNode visit(const MarkdownNode& node);

protected:
    virtual MarkdownNode visitDocument(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitBlockQuote(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitCodeBlock(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitHtmlBlock(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitHeading(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitThematicBreak(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitParagraph(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitOrderedList(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitUnorderedList(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitListItem(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitTable(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitTableHead(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitTableRow(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitTableCell(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitText(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitEmphasis(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitStrong(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitStrikethrough(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitLink(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitImage(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitInlineCode(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitInlineHtml(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitSoftBreak(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitLineBreak(const MarkdownNode& node) { return defaultVisit(node); }
    virtual MarkdownNode visitOther(const MarkdownNode& node) { return defaultVisit(node); }

    MarkdownNode defaultVisit(const MarkdownNode& node);

private:
    int m_depth = 0;
};

}  // namespace vontel::markdown

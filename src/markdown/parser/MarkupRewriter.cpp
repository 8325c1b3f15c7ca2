/*
 * Walks a Markdown tree depth first and edits it in place. visit picks the handler for a node's
 * kind; a handler that is not overridden falls to defaultVisit, which calls visit on the children
 * and applies each answer to their parent. Both share one depth counter per object, so one
 * rewriter must not walk on two threads at once.
 */
#include "markdown/parser/MarkupRewriter.h"

namespace vontel::markdown {

MarkdownNode MarkupRewriter::visit(const MarkdownNode& node) {
    switch (node.kind()) {
    case MarkdownNodeKind::document: return visitDocument(node);
    case MarkdownNodeKind::blockQuote: return visitBlockQuote(node);
    case MarkdownNodeKind::codeBlock: return visitCodeBlock(node);
    case MarkdownNodeKind::htmlBlock: return visitHtmlBlock(node);
    case MarkdownNodeKind::heading: return visitHeading(node);
    case MarkdownNodeKind::thematicBreak: return visitThematicBreak(node);
    case MarkdownNodeKind::paragraph: return visitParagraph(node);
    case MarkdownNodeKind::orderedList: return visitOrderedList(node);
    case MarkdownNodeKind::unorderedList: return visitUnorderedList(node);
    case MarkdownNodeKind::listItem: return visitListItem(node);
    case MarkdownNodeKind::table: return visitTable(node);
    case MarkdownNodeKind::tableHead: return visitTableHead(node);
    case MarkdownNodeKind::tableRow: return visitTableRow(node);
    case MarkdownNodeKind::tableCell: return visitTableCell(node);
    case MarkdownNodeKind::text: return visitText(node);
    case MarkdownNodeKind::emphasis: return visitEmphasis(node);
    case MarkdownNodeKind::strong: return visitStrong(node);
    case MarkdownNodeKind::strikethrough: return visitStrikethrough(node);
    case MarkdownNodeKind::link: return visitLink(node);
    case MarkdownNodeKind::image: return visitImage(node);
    case MarkdownNodeKind::inlineCode: return visitInlineCode(node);
    case MarkdownNodeKind::inlineHtml: return visitInlineHtml(node);
    case MarkdownNodeKind::softBreak: return visitSoftBreak(node);
    case MarkdownNodeKind::lineBreak: return visitLineBreak(node);
    case MarkdownNodeKind::other: return visitOther(node);
    }
    return node;
}

MarkdownNode MarkupRewriter::defaultVisit(const MarkdownNode& node) {
    // A node reached at depth 256 is still visited, but it is kept with its children as they are.
    if (m_depth >= kMaxDepth)
        return node;
    ++m_depth;
    MarkdownNode parent = node;
    MarkdownNode child = node.firstChild();
    // Counts the children kept so far, not those visited: with A, B, C and B removed, it stays at
    // 1 after B, which is where C then sits.
    int index = 0;
    while (child) {
        // Take the next sibling first: the visit may move or remove this child.
        const MarkdownNode next = child.nextSibling();
        const MarkdownNode result = visit(child);
        if (result.isNull()) {
            parent.replaceChildren(index, index + 1, {});
        } else {
            // A replacement is not visited itself; the walk goes on with the sibling taken
            // beforehand.
            if (!(result == child))
                parent.replaceChildren(index, index + 1, {result});
            ++index;
        }
        child = next;
    }
    --m_depth;
    return node;
}

}  // namespace vontel::markdown

#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct cmark_node;

namespace vontel::markdown {

class MarkdownTree;
class ParseArena;

enum class MarkdownNodeKind {
    document,
    blockQuote,
    codeBlock,
    htmlBlock,
    heading,
    thematicBreak,
    paragraph,
    orderedList,
    unorderedList,
    listItem,
    table,
    tableHead,
    tableRow,
    tableCell,
    text,
    emphasis,
    strong,
    strikethrough,
    link,
    image,
    inlineCode,
    inlineHtml,
    softBreak,
    lineBreak,
    other,
};

enum class TaskState { none, checked, unchecked };

// Where a parsed tree's nodes live: cut from large chunks of the tree's own (ParseArena), or each
// taken from the heap. The heap is there to measure the arena against.
enum class TreeMemory { arena, heap };

enum class TableColumnAlignment { none, left, center, right };

// A handle on one node of a parsed Markdown tree. Handles share ownership of their tree, so a
// node stays valid as long as any handle to it lives. A tree is used by one thread at a time.
// Identity is the node itself: two handles are equal when they name the very same node.
class MarkdownNode {
public:
    MarkdownNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const MarkdownNode& other) const { return m_node == other.m_node; }
    const void* identity() const { return m_node; }

    MarkdownNodeKind kind() const;
    // The kind of a node of a parsed tree, for walks over the tree's own nodes.
    static MarkdownNodeKind kindOf(cmark_node* node);
    bool isInlineContainer() const;

    MarkdownNode parent() const;
    MarkdownNode firstChild() const;
    MarkdownNode lastChild() const;
    MarkdownNode nextSibling() const;
    MarkdownNode previousSibling() const;
    int childCount() const;
    bool hasChildren() const { return !firstChild().isNull(); }
    // A null node when the index is out of range.
    MarkdownNode child(int index) const;
    std::vector<MarkdownNode> children() const;
    // -1 for a node without a parent.
    int indexInParent() const;

    // The string of a text node, the code of a code span or code block, the raw HTML of HTML nodes.
    QString literal() const;
    // The whole info string of a fenced code block; absent when there is none.
    std::optional<QString> language() const;
    int headingLevel() const;
    int listStart() const;
    TaskState taskState() const;
    // Absent when the link or image has no destination.
    std::optional<QString> linkDestination() const;
    QString linkTitle() const;
    // The inline content as plain text: text and code as written, soft breaks as spaces, hard
    // breaks as line feeds; links and images give their text, inline HTML its markup.
    QString plainText() const;

    // Tables: the head row, the body rows and the column alignments.
    MarkdownNode tableHead() const;
    std::vector<MarkdownNode> tableBodyRows() const;
    std::vector<TableColumnAlignment> tableAlignments() const;

    // New nodes belong to this node's tree and carry no source positions.
    MarkdownNode makeText(const QString& text) const;
    MarkdownNode makeStrong(const std::vector<MarkdownNode>& children) const;
    MarkdownNode makeEmphasis(const std::vector<MarkdownNode>& children) const;

    // Replaces the children in [from, to) with the given nodes (which leave their old places).
    // Returns false and changes nothing when the range is invalid or a node is from another tree.
    bool replaceChildren(int from, int to, const std::vector<MarkdownNode>& nodes);
    bool removeAllChildren() { return replaceChildren(0, childCount(), {}); }
    // Puts the children of a node of another tree in place of this node's own; this node's tree
    // keeps the other one (whose memory they live in) alive.
    void takeChildrenOf(const MarkdownNode& donor);

    cmark_node* raw() const { return m_node; }
    // A handle on another node of this node's tree, for walks that step over the tree's own nodes.
    MarkdownNode handle(cmark_node* node) const { return wrap(node); }
    // Runs edits of the tree's raw nodes with its parse arena as their allocator, so that the
    // blocks they take come from it and those they free go back to it.
    void editInArena(const std::function<void()>& edit) const;

private:
    friend class MarkdownTree;
    MarkdownNode(std::shared_ptr<MarkdownTree> tree, cmark_node* node);
    MarkdownNode wrap(cmark_node* node) const;
    MarkdownNode makeContainer(int type, const std::vector<MarkdownNode>& children) const;

    std::shared_ptr<MarkdownTree> m_tree;
    cmark_node* m_node = nullptr;
};

// Owns one cmark-gfm tree and the nodes made for it that are not (or no longer) attached.
class MarkdownTree {
public:
    ~MarkdownTree();
    MarkdownTree(const MarkdownTree&) = delete;
    MarkdownTree& operator=(const MarkdownTree&) = delete;

    enum class Punctuation { smart, asWritten };

    // Parses with smart punctuation and source positions on, footnotes off, and the "table",
    // "strikethrough" and "tasklist" extensions attached in that order, on the text with its
    // table cells held to their budget (TableCellLimit), link and image matching and smart
    // punctuation kept linear (BracketLimit, SmartQuoteLimit), and quotes nested past what any
    // pass reads thinned out (QuoteDepthLimit). Never fails.
    static MarkdownNode parse(const QString& text, TreeMemory memory = TreeMemory::arena);
    // The same for a text the cell limit leaves as it is (LaTexPreProcessor::processWithinCellBudget).
    static MarkdownNode parseWithinCellBudget(const QString& text, TreeMemory memory = TreeMemory::arena);
    // The same parse of the text exactly as given: only for text already held to the budget,
    // whose lines must stay where they are. Smart punctuation here has no limit: where only the
    // structure matters, ask for the punctuation as written.
    // The strings of a parse's text, code and HTML nodes stay in their block's buffer until first
    // asked for, and are copied then. The parse asks for all of them while its arena is in scope,
    // unless a caller that reads every node of the tree at once in that arena
    // (MarkdownNode::editInArena) asks itself.
    enum class Literals { copied, askedByCaller };
    static MarkdownNode parseAsIs(const QByteArray& utf8, TreeMemory memory = TreeMemory::arena,
                                  Punctuation punctuation = Punctuation::smart, Literals literals = Literals::copied);

private:
    friend class MarkdownNode;
    MarkdownTree(cmark_node* root, std::unique_ptr<ParseArena> arena);
    void adopt(cmark_node* loose) { m_loose.push_back(loose); }

    // Holds the parsed nodes; it goes after them.
    std::unique_ptr<ParseArena> m_arena;
    cmark_node* m_root;
    std::vector<cmark_node*> m_loose;
    // Trees whose nodes this one took over (takeChildrenOf).
    std::vector<std::shared_ptr<MarkdownTree>> m_donors;
};

}  // namespace vontel::markdown

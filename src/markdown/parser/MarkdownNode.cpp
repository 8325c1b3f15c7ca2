/*
 * Parses Markdown with cmark-gfm and gives access to the result through light handles. parse()
 * passes the text through several limits before a parse that runs under a process-wide lock, with
 * its nodes placed in an arena if one is asked for. Each MarkdownNode pairs a raw node with a
 * shared pointer to its tree, so a handle keeps the whole tree alive while it is used. Edits only
 * relink nodes: whatever is created or cut out is handed to the tree's list of loose nodes, which
 * the destructor goes through when the arena alone cannot release everything.
 */
#include "markdown/parser/MarkdownNode.h"

#include "markdown/parser/BracketLimit.h"
#include "markdown/parser/ParseArena.h"
#include "markdown/parser/QuoteDepthLimit.h"
#include "markdown/parser/SmartQuoteLimit.h"
#include "markdown/parser/TableCellLimit.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace vontel::markdown {

namespace {

// The options common to all parses; parseAsIs adds smart punctuation when the caller asks for it.
constexpr int kParseOptions = CMARK_OPT_SOURCEPOS;
// These are cmark-gfm's own names for its extensions. parseAsIs looks each one up and passes over
// a name that is not registered.
constexpr const char* kAttachedExtensions[] = {"table", "strikethrough", "tasklist"};

// cmark-gfm 0.29.0.gfm.6 keeps the extensions' inline trigger characters in process-wide tables that
// every parser switches on and off while it parses inlines, so two parses must not overlap.
std::mutex& parseLock() {
    static std::mutex lock;
    return lock;
}

// Has to run before extensions are looked up by name, as the lookup finds only registered ones.
// Threads that arrive together wait until the first has finished.
void ensureExtensionsRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

// A text node points into the parser's buffer until its text is first asked for, and the asking
// copies it. Asked for here, while the parse's allocator is in scope, the copies come from the tree's
// arena instead of one heap block each, and reading the tree later writes nothing to it.
void copyLiterals(cmark_node* root) {
    // Visits each parent before its children, without recursion, so deep nesting costs no stack.
    // The literal's return value is dropped on purpose: the call itself makes the copy.
    cmark_node* node = root;
    while (node != nullptr) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_CODE_BLOCK:
            cmark_node_get_literal(node);
            break;
        default:
            break;
        }
        if (cmark_node* child = cmark_node_first_child(node)) {
            node = child;
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling. Arriving at the root ends the
        // walk, so nothing outside its subtree is visited.
        while (node != root && cmark_node_next(node) == nullptr)
            node = cmark_node_parent(node);
        node = node == root ? nullptr : cmark_node_next(node);
    }
}

bool typeStringIs(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type != nullptr && std::strcmp(type, name) == 0;
}

// The extensions' node types are not in the installed headers, their names are; each type's
// number is fixed once the extensions register, so a name is compared once per type, not per
// node. A header row has the row's type and a name of its own.
MarkdownNodeKind extensionKind(cmark_node* node, cmark_node_type type) {
    // A type of 0 means not learned yet. Threads may fill an entry at the same time, but they all
    // store the same number and nothing else depends on it, so relaxed order is enough.
    struct Learned {
        std::atomic<int> type{0};
        MarkdownNodeKind kind;
        const char* name;
    };
    static Learned learned[] = {
        {{}, MarkdownNodeKind::tableCell, "table_cell"},
        {{}, MarkdownNodeKind::tableRow, "table_row"},
        {{}, MarkdownNodeKind::table, "table"},
        {{}, MarkdownNodeKind::strikethrough, "strikethrough"},
    };
    for (Learned& entry : learned) {
        if (entry.type.load(std::memory_order_relaxed) == int(type)) {
            // Header and body rows share one type number, so a match on the row's entry still
            // needs a look at the name.
            if (entry.kind == MarkdownNodeKind::tableRow && typeStringIs(node, "table_header"))
                return MarkdownNodeKind::tableHead;
            return entry.kind;
        }
    }
    if (typeStringIs(node, "table_header")) {
        // Index 1 is the entry for table rows, so the order of the array matters here. A header
        // that is met first teaches that entry the number it shares with body rows.
        learned[1].type.store(int(type), std::memory_order_relaxed);
        return MarkdownNodeKind::tableHead;
    }
    for (Learned& entry : learned) {
        if (typeStringIs(node, entry.name)) {
            entry.type.store(int(type), std::memory_order_relaxed);
            return entry.kind;
        }
    }
    // An unknown type is not remembered: each such node goes through all the name comparisons
    // again.
    return MarkdownNodeKind::other;
}

QString fromUtf8(const char* text) {
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

void appendPlainText(cmark_node* node, QString& out) {
    // Iterative, so deeply nested inline content cannot exhaust the stack.
    cmark_iter* iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        // The iterator reports a container twice, on entering and on leaving; text is taken on
        // entering only.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node* current = cmark_iter_get_node(iter);
        // The start node adds nothing itself, which is why plainText answers for leaf nodes before
        // it comes here.
        if (current == node)
            continue;
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
            out += fromUtf8(cmark_node_get_literal(current));
            break;
        case CMARK_NODE_SOFTBREAK:
            out += QLatin1Char(' ');
            break;
        case CMARK_NODE_LINEBREAK:
            out += QLatin1Char('\n');
            break;
        // Containers add no text and no separator: a quote with the two paragraphs a and b comes
        // out as ab.
        default:
            break;
        }
    }
    cmark_iter_free(iter);
}

}  // namespace

MarkdownTree::MarkdownTree(cmark_node* root, std::unique_ptr<ParseArena> arena)
    : m_arena(std::move(arena)), m_root(root) {}

// On the early return nothing is freed by hand; the arena goes when the members are destroyed,
// right after this body.
MarkdownTree::~MarkdownTree() {
    // The arena gives all the nodes back at once; a walk to free them one by one cost a pass over
    // a hostile text's whole tree. It is needed while some heap block is known to no arena (a node
    // edited outside editInArena, a tree without an arena that gave this one nodes): cmark-gfm's
    // extensions free their data on the nodes through the tree's allocator, and no user data with
    // a function to free it is set on our nodes.
    if (m_arena && ParseArena::blocksOutsideArenas() == 0)
        return;
    // Free loose nodes that are still roots of their own subtree; decide all before freeing any.
    std::unordered_set<cmark_node*> roots;
    for (cmark_node* node : m_loose) {
        if (cmark_node_parent(node) == nullptr && node != m_root)
            roots.insert(node);
    }
    // The set holds a node once even if it was adopted twice, so none is freed twice. A loose node
    // that was linked in again has a parent and is freed along with it.
    for (cmark_node* node : roots)
        cmark_node_free(node);
    cmark_node_free(m_root);
}

// Adds TableCellLimit in front of the limits that parseWithinCellBudget applies.
MarkdownNode MarkdownTree::parse(const QString& text, TreeMemory memory) {
    return parseWithinCellBudget(TableCellLimit::apply(text), memory);
}

MarkdownNode MarkdownTree::parseWithinCellBudget(const QString& text, TreeMemory memory) {
    // Read from the inside out: the text goes through QuoteDepthLimit, then BracketLimit, and the
    // result is handed to SmartQuoteLimit for the parse.
    return SmartQuoteLimit::parse(BracketLimit::apply(QuoteDepthLimit::apply(text)), memory);
}

MarkdownNode MarkdownTree::parseAsIs(const QByteArray& utf8, TreeMemory memory, Punctuation punctuation,
                                     Literals literals) {
    ensureExtensionsRegistered();
    cmark_node* root = nullptr;
    // Without an arena the same allocator takes every block from the heap, so that nodes made
    // later can still be linked into the tree.
    auto arena = memory == TreeMemory::arena ? std::make_unique<ParseArena>() : nullptr;
    {
        const std::lock_guard lock(parseLock());
        // Declared after the lock, so it ends before the lock is released and another parse can
        // begin. Without an arena it stays empty.
        std::optional<ParseArena::Scope> scope;
        if (arena)
            scope.emplace(*arena);
        cmark_parser* parser = cmark_parser_new_with_mem(
            kParseOptions | (punctuation == Punctuation::smart ? CMARK_OPT_SMART : 0), ParseArena::allocator());
        // Attached before any text is fed, since block syntax such as tables is recognized while
        // the lines come in.
        for (const char* name : kAttachedExtensions) {
            if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(parser, extension);
        }
        cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
        // The finished tree belongs to the caller and outlives the parser, which can be freed at
        // once.
        root = cmark_parser_finish(parser);
        cmark_parser_free(parser);
        if (literals == Literals::copied)
            copyLiterals(root);
    }
    // From here on the tree owns the root, and the handles made from it share that ownership.
    std::shared_ptr<MarkdownTree> tree(new MarkdownTree(root, std::move(arena)));
    return MarkdownNode(std::move(tree), root);
}

MarkdownNode::MarkdownNode(std::shared_ptr<MarkdownTree> tree, cmark_node* node)
    : m_tree(std::move(tree)), m_node(node) {}

// A missing neighbor becomes an empty handle without a tree, so walks can end on a simple test of
// the handle.
MarkdownNode MarkdownNode::wrap(cmark_node* node) const {
    return node == nullptr ? MarkdownNode() : MarkdownNode(m_tree, node);
}

MarkdownNodeKind MarkdownNode::kind() const {
    return kindOf(m_node);
}

MarkdownNodeKind MarkdownNode::kindOf(cmark_node* node) {
    if (node == nullptr)
        return MarkdownNodeKind::other;
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
    case CMARK_NODE_DOCUMENT: return MarkdownNodeKind::document;
    case CMARK_NODE_BLOCK_QUOTE: return MarkdownNodeKind::blockQuote;
    // cmark has one node type for both sorts of list, so the list's own type decides.
    case CMARK_NODE_LIST:
        return cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? MarkdownNodeKind::orderedList
                                                                    : MarkdownNodeKind::unorderedList;
    case CMARK_NODE_ITEM: return MarkdownNodeKind::listItem;
    case CMARK_NODE_CODE_BLOCK: return MarkdownNodeKind::codeBlock;
    case CMARK_NODE_HTML_BLOCK: return MarkdownNodeKind::htmlBlock;
    case CMARK_NODE_PARAGRAPH: return MarkdownNodeKind::paragraph;
    case CMARK_NODE_HEADING: return MarkdownNodeKind::heading;
    case CMARK_NODE_THEMATIC_BREAK: return MarkdownNodeKind::thematicBreak;
    case CMARK_NODE_TEXT: return MarkdownNodeKind::text;
    case CMARK_NODE_SOFTBREAK: return MarkdownNodeKind::softBreak;
    case CMARK_NODE_LINEBREAK: return MarkdownNodeKind::lineBreak;
    case CMARK_NODE_CODE: return MarkdownNodeKind::inlineCode;
    case CMARK_NODE_HTML_INLINE: return MarkdownNodeKind::inlineHtml;
    case CMARK_NODE_EMPH: return MarkdownNodeKind::emphasis;
    case CMARK_NODE_STRONG: return MarkdownNodeKind::strong;
    case CMARK_NODE_LINK: return MarkdownNodeKind::link;
    case CMARK_NODE_IMAGE: return MarkdownNodeKind::image;
    default: break;
    }
    // Extension types get their numbers at run time and cannot be case labels, so they are told
    // apart by name.
    return extensionKind(node, type);
}

bool MarkdownNode::isInlineContainer() const {
    const MarkdownNodeKind k = kind();
    return k == MarkdownNodeKind::paragraph || k == MarkdownNodeKind::heading || k == MarkdownNodeKind::tableCell;
}

MarkdownNode MarkdownNode::parent() const {
    return m_node == nullptr ? MarkdownNode() : wrap(cmark_node_parent(m_node));
}

MarkdownNode MarkdownNode::firstChild() const {
    return m_node == nullptr ? MarkdownNode() : wrap(cmark_node_first_child(m_node));
}

MarkdownNode MarkdownNode::lastChild() const {
    return m_node == nullptr ? MarkdownNode() : wrap(cmark_node_last_child(m_node));
}

MarkdownNode MarkdownNode::nextSibling() const {
    return m_node == nullptr ? MarkdownNode() : wrap(cmark_node_next(m_node));
}

MarkdownNode MarkdownNode::previousSibling() const {
    return m_node == nullptr ? MarkdownNode() : wrap(cmark_node_previous(m_node));
}

// Counted by a walk over the siblings on each call, so keep the result rather than asking again in
// a loop.
int MarkdownNode::childCount() const {
    if (m_node == nullptr)
        return 0;
    int count = 0;
    for (cmark_node* c = cmark_node_first_child(m_node); c != nullptr; c = cmark_node_next(c))
        ++count;
    return count;
}

MarkdownNode MarkdownNode::child(int index) const {
    if (m_node == nullptr || index < 0)
        return {};
    cmark_node* c = cmark_node_first_child(m_node);
    // Steps from the first child, so the cost grows with the index, and visiting all children this
    // way is quadratic. An index past the end runs out of siblings and gives an empty handle.
    for (int i = 0; c != nullptr && i < index; ++i)
        c = cmark_node_next(c);
    return wrap(c);
}

std::vector<MarkdownNode> MarkdownNode::children() const {
    std::vector<MarkdownNode> result;
    if (m_node == nullptr)
        return result;
    // The list is a snapshot: later edits to the tree change neither its length nor its order.
    for (cmark_node* c = cmark_node_first_child(m_node); c != nullptr; c = cmark_node_next(c))
        result.push_back(wrap(c));
    return result;
}

// The number fits child() and the range of replaceChildren. A root or a detached node has no
// parent and gives -1.
int MarkdownNode::indexInParent() const {
    if (m_node == nullptr || cmark_node_parent(m_node) == nullptr)
        return -1;
    int index = 0;
    for (cmark_node* c = cmark_node_previous(m_node); c != nullptr; c = cmark_node_previous(c))
        ++index;
    return index;
}

QString MarkdownNode::literal() const {
    return m_node == nullptr ? QString() : fromUtf8(cmark_node_get_literal(m_node));
}

std::optional<QString> MarkdownNode::language() const {
    if (m_node == nullptr || cmark_node_get_type(m_node) != CMARK_NODE_CODE_BLOCK)
        return std::nullopt;
    // The whole info string is returned, not just its first word. An empty one counts as no
    // language.
    const char* info = cmark_node_get_fence_info(m_node);
    if (info == nullptr || *info == '\0')
        return std::nullopt;
    return QString::fromUtf8(info);
}

int MarkdownNode::headingLevel() const {
    return m_node == nullptr ? 0 : cmark_node_get_heading_level(m_node);
}

int MarkdownNode::listStart() const {
    return m_node == nullptr ? 0 : cmark_node_get_list_start(m_node);
}

TaskState MarkdownNode::taskState() const {
    // A task item keeps the ordinary item type and differs only in its type string, so both are
    // tested before the extension is asked for the check mark.
    if (m_node == nullptr || cmark_node_get_type(m_node) != CMARK_NODE_ITEM || !typeStringIs(m_node, "tasklist"))
        return TaskState::none;
    return cmark_gfm_extensions_get_tasklist_item_checked(m_node) ? TaskState::checked : TaskState::unchecked;
}

std::optional<QString> MarkdownNode::linkDestination() const {
    if (m_node == nullptr)
        return std::nullopt;
    const char* url = cmark_node_get_url(m_node);
    // An empty URL, as in a link with nothing between its parentheses, is reported like a missing
    // one.
    if (url == nullptr || *url == '\0')
        return std::nullopt;
    return QString::fromUtf8(url);
}

QString MarkdownNode::linkTitle() const {
    return m_node == nullptr ? QString() : fromUtf8(cmark_node_get_title(m_node));
}

QString MarkdownNode::plainText() const {
    QString out;
    if (m_node == nullptr)
        return out;
    // Leaves are answered here because appendPlainText skips the node it starts from. A soft break
    // gives a space, a hard break a line feed, the same as inside a container.
    switch (cmark_node_get_type(m_node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_HTML_INLINE:
        return literal();
    case CMARK_NODE_SOFTBREAK:
        return QStringLiteral(" ");
    case CMARK_NODE_LINEBREAK:
        return QStringLiteral("\n");
    default:
        appendPlainText(m_node, out);
        return out;
    }
}

MarkdownNode MarkdownNode::tableHead() const {
    if (kind() != MarkdownNodeKind::table)
        return {};
    for (MarkdownNode row = firstChild(); row; row = row.nextSibling()) {
        if (row.kind() == MarkdownNodeKind::tableHead)
            return row;
    }
    return {};
}

std::vector<MarkdownNode> MarkdownNode::tableBodyRows() const {
    std::vector<MarkdownNode> rows;
    if (kind() != MarkdownNodeKind::table)
        return rows;
    for (MarkdownNode row = firstChild(); row; row = row.nextSibling()) {
        // The header row has a kind of its own and is left out, so index 0 is the first body row.
        if (row.kind() == MarkdownNodeKind::tableRow)
            rows.push_back(row);
    }
    return rows;
}

std::vector<TableColumnAlignment> MarkdownNode::tableAlignments() const {
    std::vector<TableColumnAlignment> result;
    if (kind() != MarkdownNodeKind::table)
        return result;
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(m_node);
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(m_node);
    for (uint16_t i = 0; i < columns; ++i) {
        // The result has one entry per column even when the library gives no alignment array; each
        // is then none.
        switch (alignments == nullptr ? 0 : alignments[i]) {
        case 'l': result.push_back(TableColumnAlignment::left); break;
        case 'c': result.push_back(TableColumnAlignment::center); break;
        case 'r': result.push_back(TableColumnAlignment::right); break;
        default: result.push_back(TableColumnAlignment::none); break;
        }
    }
    return result;
}

MarkdownNode MarkdownNode::makeText(const QString& text) const {
    if (!m_tree)
        return {};
    // The parser links only nodes of one allocator. Made in the tree's arena, the node keeps the
    // tree free to go without a walk.
    cmark_node* node = nullptr;
    editInArena([&] {
        node = cmark_node_new_with_mem(CMARK_NODE_TEXT, ParseArena::allocator());
        cmark_node_set_literal(node, text.toUtf8().constData());
    });
    // The new node has no parent yet. Adopting it gives it an owner in case it is never linked
    // into the tree.
    m_tree->adopt(node);
    return wrap(node);
}

MarkdownNode MarkdownNode::makeContainer(int type, const std::vector<MarkdownNode>& children) const {
    if (!m_tree)
        return {};
    cmark_node* node = nullptr;
    editInArena([&] { node = cmark_node_new_with_mem(static_cast<cmark_node_type>(type), ParseArena::allocator()); });
    // Adopted before the children are added, so the container has an owner whatever happens to
    // them. A child from another tree or an empty handle is passed over without notice.
    m_tree->adopt(node);
    for (const MarkdownNode& child : children) {
        // Appending moves the child; a child the container cannot hold stays where it was.
        if (child.m_tree == m_tree && child.m_node != nullptr)
            cmark_node_append_child(node, child.m_node);
    }
    return wrap(node);
}

MarkdownNode MarkdownNode::makeStrong(const std::vector<MarkdownNode>& children) const {
    return makeContainer(CMARK_NODE_STRONG, children);
}

MarkdownNode MarkdownNode::makeEmphasis(const std::vector<MarkdownNode>& children) const {
    return makeContainer(CMARK_NODE_EMPH, children);
}

bool MarkdownNode::replaceChildren(int from, int to, const std::vector<MarkdownNode>& nodes) {
    // The range is half open, so equal bounds insert without removing anything. All checks come
    // before the first unlink: when false is returned, the tree is unchanged.
    if (m_node == nullptr || from < 0 || to < from || to > childCount())
        return false;
    std::unordered_set<cmark_node*> incoming;
    for (const MarkdownNode& node : nodes) {
        if (node.m_tree != m_tree || node.m_node == nullptr)
            return false;
        // Refuses this node itself and each of its ancestors, since putting one of them below
        // itself would make a cycle.
        for (cmark_node* up = m_node; up != nullptr; up = cmark_node_parent(up)) {
            if (up == node.m_node)
                return false;
        }
        incoming.insert(node.m_node);
    }
    // Build the new child list first, so incoming nodes may come from anywhere, even this range.
    std::vector<cmark_node*> removed;
    std::vector<cmark_node*> after;
    int index = 0;
    // Sorts the children that are not incoming. With children a b c d, the range 1 to 3 and the
    // new nodes x and c, b is removed, c is skipped as incoming, and d goes to the ones after; the
    // result is a x c d.
    for (cmark_node* c = cmark_node_first_child(m_node); c != nullptr; c = cmark_node_next(c), ++index) {
        if (incoming.count(c) != 0)
            continue;
        if (index >= to)
            after.push_back(c);
        else if (index >= from)
            removed.push_back(c);
    }
    for (const MarkdownNode& node : nodes) {
        if (cmark_node_parent(node.m_node) != nullptr)
            cmark_node_unlink(node.m_node);
    }
    for (cmark_node* r : removed) {
        cmark_node_unlink(r);
        m_tree->adopt(r);
    }
    // The first child after the range that stays in place. Each new node goes right before it,
    // which keeps their given order; without such a child they are appended.
    cmark_node* anchor = after.empty() ? nullptr : after.front();
    for (const MarkdownNode& node : nodes) {
        const int ok = anchor != nullptr ? cmark_node_insert_before(anchor, node.m_node)
                                         : cmark_node_append_child(m_node, node.m_node);
        // A node the parent cannot hold was already unlinked above, so the tree takes it as loose.
        if (!ok)
            m_tree->adopt(node.m_node);
    }
    return true;
}

void MarkdownNode::editInArena(const std::function<void()>& edit) const {
    // While the scope exists, the edit's allocations come from the tree's arena. A tree without
    // one runs the edit with no scope. The edit has finished when this returns.
    std::optional<ParseArena::Scope> scope;
    if (m_tree && m_tree->m_arena)
        scope.emplace(*m_tree->m_arena);
    edit();
}

void MarkdownNode::takeChildrenOf(const MarkdownNode& donor) {
    // Within one tree the first loop could detach the very children that are to be moved, as when
    // the donor is this node.
    if (m_node == nullptr || donor.m_node == nullptr || donor.m_tree == m_tree)
        return;
    // The old children become loose nodes of this tree, so handles to them stay usable.
    while (cmark_node* child = cmark_node_first_child(m_node)) {
        cmark_node_unlink(child);
        m_tree->adopt(child);
    }
    while (cmark_node* child = cmark_node_first_child(donor.m_node)) {
        cmark_node_unlink(child);
        // A refused child has left its old parent by now, so it goes back to the donor's tree as a
        // loose node.
        if (!cmark_node_append_child(m_node, child))
            donor.m_tree->adopt(child);
    }
    // The moved nodes still lie in memory that came with the donor's tree, so this tree keeps a
    // reference to it.
    m_tree->m_donors.push_back(donor.m_tree);
}

}  // namespace vontel::markdown

/*
 * Compares, hashes and builds the values a parsed document is made of. Equality looks for shared
 * storage before it reads characters, so comparing two snapshots costs little for the parts they
 * share. Block quotes compare and hash recursively, child by child. The list comparisons stand
 * here because they need the complete block type, which lists themselves contain.
 */
#include "markdown/models/MarkdownRenderable.h"

#include <algorithm>

namespace vontel::markdown {

namespace {

// Whether `piece` is the stretch of `other` from `at`: the same characters, and where both are
// the same shared text, known without reading them.
bool sameStretch(QStringView piece, QStringView other, qsizetype at) {
    // `other` must hold at least `at` plus the piece's size; callers ensure it by comparing total
    // sizes first.
    const QStringView stretch = other.sliced(at, piece.size());
    return stretch.data() == piece.data() || stretch == piece;
}

}  // namespace

bool JoinedText::operator==(const JoinedText& other) const {
    if (size() != other.size())
        return false;
    if (m_head.size() == other.m_head.size())
        return sameStretch(m_head, other.m_head, 0) && sameStretch(m_tail, other.m_tail, 0);
    // Parted elsewhere: the shorter head, then the part of the other's head and tail past it.
    const JoinedText& shorter = m_head.size() < other.m_head.size() ? *this : other;
    const JoinedText& longer = &shorter == this ? other : *this;
    const qsizetype at = shorter.m_head.size();
    // Equal totals keep this within the shorter side's tail. For "abc"+"def" against "abcd"+"ef",
    // `at` is 3 and this is 1: "abc" and "d" are checked in the longer head, "ef" against its
    // tail.
    const qsizetype inHead = longer.m_head.size() - at;
    return sameStretch(shorter.m_head, longer.m_head, 0) &&
           sameStretch(QStringView(shorter.m_tail).first(inHead), longer.m_head, at) &&
           sameStretch(QStringView(shorter.m_tail).sliced(inHead), longer.m_tail, 0);
}

bool JoinedText::operator==(QStringView other) const {
    return size() == other.size() && sameStretch(m_head, other, 0) && sameStretch(m_tail, other, m_head.size());
}

BlockQuoteType BlockQuoteType::text(const QString& text) {
    BlockQuoteType type;
    type.m_case = Case::text;
    type.m_text = text;
    return type;
}

BlockQuoteType BlockQuoteType::nested(std::vector<BlockQuoteType> children) {
    BlockQuoteType type;
    type.m_case = Case::nested;
    type.m_children = std::move(children);
    return type;
}

bool BlockQuoteType::operator==(const BlockQuoteType& other) const {
    if (m_case != other.m_case)
        return false;
    return m_case == Case::text ? m_text == other.m_text : m_children == other.m_children;
}

size_t qHash(const BlockQuoteType& type, size_t seed) {
    // The 0 or 1 mixed in tells a leaf from a level, and the running seed makes the order of
    // children count.
    if (type.kind() == BlockQuoteType::Case::text)
        return qHashMulti(seed, 0, type.textValue());
    seed = qHashMulti(seed, 1, type.children().size());
    for (const BlockQuoteType& child : type.children())
        seed = qHash(child, seed);
    return seed;
}

bool MarkdownListItem::operator==(const MarkdownListItem& other) const {
    return children == other.children && startsWithBold == other.startsWithBold && checkbox == other.checkbox;
}

bool MarkdownRenderable::OrderedList::operator==(const OrderedList& other) const {
    return id == other.id && items == other.items;
}

bool MarkdownRenderable::UnorderedList::operator==(const UnorderedList& other) const {
    return id == other.id && items == other.items && nestedLevel == other.nestedLevel;
}

const QString& MarkdownRenderable::id() const {
    // The spelled-out return type keeps this a reference into the shared block; a deduced one
    // would copy the id and leave the result dangling.
    return std::visit([](const auto& block) -> const QString& { return block.id; }, value());
}

const RenderableDocument& RenderableDocument::empty() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const RenderableDocument document;
    return document;
}

}  // namespace vontel::markdown

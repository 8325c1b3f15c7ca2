#include "markdown/models/MarkdownRenderable.h"

#include <algorithm>

namespace vontel::markdown {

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
    return std::visit([](const auto& block) -> const QString& { return block.id; }, value());
}

const RenderableDocument& RenderableDocument::empty() {
    static const RenderableDocument document;
    return document;
}

}  // namespace vontel::markdown

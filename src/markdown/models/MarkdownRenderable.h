#pragma once

#include "markdown/models/AttributedString.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace vontel::markdown {

struct MarkdownRenderable;

// One level of a block quote: its children in order, each a plain-text leaf or a deeper level.
class BlockQuoteType {
public:
    enum class Case { text, nested };

    static BlockQuoteType text(const QString& text);
    static BlockQuoteType nested(std::vector<BlockQuoteType> children);

    Case kind() const { return m_case; }
    const QString& textValue() const { return m_text; }
    const std::vector<BlockQuoteType>& children() const { return m_children; }

    bool operator==(const BlockQuoteType& other) const;

private:
    Case m_case = Case::nested;
    QString m_text;
    std::vector<BlockQuoteType> m_children;
};

size_t qHash(const BlockQuoteType& type, size_t seed = 0);

struct BlockQuoteRenderable {
    BlockQuoteType quoteType;
    bool operator==(const BlockQuoteRenderable& other) const = default;
};

struct MarkdownListItem {
    enum class Checkbox { checked, unchecked };

    std::vector<MarkdownRenderable> children;
    // The item's first block is a paragraph that opens with strong text.
    bool startsWithBold = false;
    // Present for task-list items only.
    std::optional<Checkbox> checkbox;

    bool operator==(const MarkdownListItem& other) const;
};

inline size_t qHash(MarkdownListItem::Checkbox checkbox, size_t seed = 0) {
    return ::qHash(static_cast<int>(checkbox), seed);
}

// One block of a parsed document, with its positional identifier. Equality compares the case
// and every field; identity (the id) survives while a growing block's content changes.
struct MarkdownRenderable {
    struct Paragraph {
        QString id;
        AttributedString content;
        bool operator==(const Paragraph&) const = default;
    };
    struct Latex {
        QString id;
        // What is typeset, without delimiters.
        QString content;
        // The formula as the model wrote it, delimiters included: what shows when it cannot be typeset.
        QString source;
        bool operator==(const Latex&) const = default;
    };
    struct Heading {
        QString id;
        int level = 1;
        AttributedString content;
        bool operator==(const Heading&) const = default;
    };
    struct OrderedList {
        QString id;
        std::vector<MarkdownListItem> items;
        bool operator==(const OrderedList&) const;
    };
    struct UnorderedList {
        QString id;
        std::vector<MarkdownListItem> items;
        int nestedLevel = 0;
        bool operator==(const UnorderedList&) const;
    };
    struct CodeBlock {
        QString id;
        std::optional<QString> language;
        QString code;
        bool operator==(const CodeBlock&) const = default;
    };
    struct Table {
        QString id;
        QList<AttributedString> headers;
        QList<QList<AttributedString>> rows;
        // The table printed back as Markdown, what copy and download hand out.
        QString rawMarkdown;
        bool operator==(const Table&) const = default;
    };
    struct ThematicBreak {
        QString id;
        bool operator==(const ThematicBreak&) const = default;
    };
    struct BlockQuote {
        QString id;
        BlockQuoteRenderable item;
        bool operator==(const BlockQuote&) const = default;
    };

    // The cases in their order; index() of the variant follows it.
    using Value = std::variant<Paragraph, Latex, Heading, OrderedList, UnorderedList, CodeBlock, Table,
                               ThematicBreak, BlockQuote>;

    template <typename Case>
        requires(!std::is_same_v<std::decay_t<Case>, MarkdownRenderable>)
    MarkdownRenderable(Case block) : m_value(std::make_shared<const Value>(std::move(block))) {}  // NOLINT: each case is a block

    const Value& value() const { return *m_value; }
    const QString& id() const;
    template <typename Case>
    const Case* as() const { return std::get_if<Case>(m_value.get()); }

    bool operator==(const MarkdownRenderable& other) const {
        return m_value == other.m_value || *m_value == *other.m_value;
    }

private:
    // Immutable and shared by copies: a streamed answer's documents hold the same settled blocks,
    // one document for every snapshot.
    std::shared_ptr<const Value> m_value;
};

struct RenderableDocument {
    std::vector<MarkdownRenderable> renderables;

    static const RenderableDocument& empty();

    bool operator==(const RenderableDocument& other) const { return renderables == other.renderables; }
};

}  // namespace vontel::markdown

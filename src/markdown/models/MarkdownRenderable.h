#pragma once

#include "markdown/models/AttributedString.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <compare>
#include <initializer_list>
#include <iterator>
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

// A document's blocks in order. They are held in shared runs of kRun blocks, each run full and
// immutable, and a short rest after them: a copy holds a run with one pointer, so a streamed
// answer's documents share the blocks it keeps and each copy costs a pointer per run, not per
// block. Any thread; a copy may be read on one thread while another grows its own copy.
class RenderableBlocks {
public:
    static constexpr size_t kRun = 64;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = MarkdownRenderable;
        using difference_type = std::ptrdiff_t;
        using pointer = const MarkdownRenderable*;
        using reference = const MarkdownRenderable&;

        const_iterator() = default;
        const_iterator(const RenderableBlocks* blocks, size_t index) : m_blocks(blocks), m_index(index) {}

        reference operator*() const { return (*m_blocks)[m_index]; }
        pointer operator->() const { return &(*m_blocks)[m_index]; }
        reference operator[](difference_type offset) const { return *(*this + offset); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type offset) {
            m_index = size_t(difference_type(m_index) + offset);
            return *this;
        }
        const_iterator& operator-=(difference_type offset) { return *this += -offset; }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.m_index) - difference_type(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        const RenderableBlocks* m_blocks = nullptr;
        size_t m_index = 0;
    };
    using value_type = MarkdownRenderable;
    using iterator = const_iterator;

    RenderableBlocks() = default;
    RenderableBlocks(std::vector<MarkdownRenderable> blocks);  // NOLINT: a document is its blocks
    RenderableBlocks(std::initializer_list<MarkdownRenderable> blocks);

    size_t size() const { return m_runs.size() * kRun + m_rest.size(); }
    bool empty() const { return size() == 0; }
    const MarkdownRenderable& operator[](size_t index) const {
        const size_t inRuns = m_runs.size() * kRun;
        return index < inRuns ? (*m_runs[index / kRun])[index % kRun] : m_rest[index - inRuns];
    }
    const MarkdownRenderable& front() const { return (*this)[0]; }
    const MarkdownRenderable& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(MarkdownRenderable block);
    template <typename Iterator>
    void append(Iterator first, Iterator last) {
        for (; first != last; ++first)
            push_back(*first);
    }
    void clear();

    bool operator==(const RenderableBlocks& other) const;

private:
    using Run = std::shared_ptr<const std::vector<MarkdownRenderable>>;

    std::vector<Run> m_runs;
    std::vector<MarkdownRenderable> m_rest;
};

struct RenderableDocument {
    RenderableBlocks renderables;

    static const RenderableDocument& empty();

    bool operator==(const RenderableDocument& other) const { return renderables == other.renderables; }
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/models/AttributedString.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <algorithm>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace vontel::markdown {

struct MarkdownRenderable;

// Values in order, held in shared runs of kRun values, each run full and immutable, and a short
// rest after them: a copy holds a run with one pointer, so a streamed answer's documents share the
// blocks (and a long list the items) it keeps, and each copy costs a pointer per run, not per
// value. Any thread; a copy may be read on one thread while another grows its own copy.
template <typename T>
class SharedRuns {
public:
    static constexpr size_t kRun = 64;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const SharedRuns* values, size_t index) : m_values(values), m_index(index) {}

        reference operator*() const { return (*m_values)[m_index]; }
        pointer operator->() const { return &(*m_values)[m_index]; }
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
        const SharedRuns* m_values = nullptr;
        size_t m_index = 0;
    };
    using value_type = T;
    using iterator = const_iterator;

    SharedRuns() = default;
    SharedRuns(std::vector<T> values) {  // NOLINT: a document is its blocks, a list its items
        if (values.size() < kRun) {
            m_rest = std::move(values);
            return;
        }
        m_runs.reserve(values.size() / kRun);
        m_rest.reserve(kRun);
        for (T& value : values)
            push_back(std::move(value));
    }
    SharedRuns(std::initializer_list<T> values) : SharedRuns(std::vector<T>(values)) {}

    size_t size() const { return m_runs.size() * kRun + m_rest.size(); }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t index) const {
        const size_t inRuns = m_runs.size() * kRun;
        return index < inRuns ? (*m_runs[index / kRun])[index % kRun] : m_rest[index - inRuns];
    }
    const T& at(size_t index) const {
        if (index >= size())
            throw std::out_of_range("SharedRuns::at");
        return (*this)[index];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(T value) {
        m_rest.push_back(std::move(value));
        if (m_rest.size() < kRun)
            return;
        m_runs.push_back(std::make_shared<const std::vector<T>>(std::move(m_rest)));
        m_rest = {};
        m_rest.reserve(kRun);
    }
    template <typename Iterator>
    void append(Iterator first, Iterator last) {
        for (; first != last; ++first)
            push_back(*first);
    }
    // The first `count` values, sharing their runs.
    SharedRuns first(size_t count) const {
        SharedRuns out;
        out.m_runs.assign(m_runs.begin(), m_runs.begin() + std::ptrdiff_t(std::min(count / kRun, m_runs.size())));
        for (size_t at = out.size(); at < count; ++at)
            out.push_back((*this)[at]);
        return out;
    }
    void clear() {
        m_runs.clear();
        m_rest.clear();
    }

    bool operator==(const SharedRuns& other) const {
        if (size() != other.size())
            return false;
        // Runs the two share are equal without a look at their values.
        size_t from = 0;
        while (from < m_runs.size() && m_runs[from] == other.m_runs[from])
            ++from;
        return std::equal(begin() + std::ptrdiff_t(from * kRun), end(), other.begin() + std::ptrdiff_t(from * kRun));
    }

private:
    using Run = std::shared_ptr<const std::vector<T>>;

    std::vector<Run> m_runs;
    std::vector<T> m_rest;
};


// A text held as a head and a tail, equal to another by its characters wherever the two are
// parted: a streamed block's long kept part is the head, shared from snapshot to snapshot, and
// only the text after it is made anew.
class JoinedText {
public:
    JoinedText() = default;
    JoinedText(QString text) : m_head(std::move(text)) {}  // NOLINT: a whole text is a joined one
    JoinedText(QString head, QString tail) : m_head(std::move(head)), m_tail(std::move(tail)) {}

    qsizetype size() const { return m_head.size() + m_tail.size(); }
    bool isEmpty() const { return size() == 0; }
    const QString& head() const { return m_head; }
    const QString& tail() const { return m_tail; }
    // The whole text: the head itself, shared, where the tail is empty.
    QString toString() const { return m_tail.isEmpty() ? m_head : m_head + m_tail; }

    bool operator==(const JoinedText& other) const;
    bool operator==(QStringView other) const;
    bool operator==(const QString& other) const { return *this == QStringView(other); }

private:
    QString m_head;
    QString m_tail;
};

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

// A list's items: a long one streamed shares the items it keeps, snapshot after snapshot.
using ListItems = SharedRuns<MarkdownListItem>;

inline size_t qHash(MarkdownListItem::Checkbox checkbox, size_t seed = 0) {
    return ::qHash(static_cast<int>(checkbox), seed);
}

// A table's body rows: a long one streamed shares the rows it keeps, snapshot after snapshot.
using TableRows = SharedRuns<QList<AttributedString>>;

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
        ListItems items;
        bool operator==(const OrderedList&) const;
    };
    struct UnorderedList {
        QString id;
        ListItems items;
        int nestedLevel = 0;
        bool operator==(const UnorderedList&) const;
    };
    struct CodeBlock {
        QString id;
        std::optional<QString> language;
        JoinedText code;
        bool operator==(const CodeBlock&) const = default;
    };
    struct Table {
        QString id;
        QList<AttributedString> headers;
        TableRows rows;
        // The table printed back as Markdown, what copy and download hand out.
        JoinedText rawMarkdown;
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

// A document's blocks in order.
using RenderableBlocks = SharedRuns<MarkdownRenderable>;

struct RenderableDocument {
    RenderableBlocks renderables;

    static const RenderableDocument& empty();

    bool operator==(const RenderableDocument& other) const { return renderables == other.renderables; }
};

}  // namespace vontel::markdown

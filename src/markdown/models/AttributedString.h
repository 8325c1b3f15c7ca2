#pragma once

#include "markdown/models/TextAttributes.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace vontel::markdown {

// Text with attribute runs, a value. Runs cover the whole text in order; neighbouring runs with
// equal attributes are merged, so equal texts with equal styling compare equal. Copies are
// cheap (the text and the runs are shared until one side changes), and a value built on one
// thread may be read on another.
class AttributedString {
public:
    using SharedAttributes = std::shared_ptr<const TextAttributes>;

    // Runs with the same styling share one attributes object, which never changes.
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        SharedAttributes shared;
        const TextAttributes& attributes() const;
        bool operator==(const Run& other) const;
    };

    // Hands out one object for equal attributes among those it handed out last, so that texts
    // converted together share their styles. One thread at a time.
    class StyleCache {
    public:
        const SharedAttributes& shared(const TextAttributes& attributes);

        // What `derive` makes of a copy of `base`, shared, and made again only once the pair has
        // dropped out of those asked for last: a conversion derives the same few styles (emphasis,
        // strike-through, …) from the same few containers over and over. `kind` names the
        // derivation, which must depend on nothing but the base and what stays the same for the
        // cache's life (one conversion's configuration). Holding the base keeps its address from
        // naming another object.
        template <typename Derive>
        SharedAttributes derived(const SharedAttributes& base, int kind, Derive&& derive) {
            for (const Derived& entry : m_derived) {
                if (entry.base == base && entry.kind == kind)
                    return entry.made;
            }
            TextAttributes attributes = *base;
            derive(attributes);
            Derived& entry = m_derived[m_nextDerived];
            m_nextDerived = (m_nextDerived + 1) % m_derived.size();
            entry = Derived{base, kind, shared(attributes)};
            return entry.made;
        }

    private:
        struct Derived {
            SharedAttributes base;
            int kind = 0;
            SharedAttributes made;
        };

        std::array<SharedAttributes, 8> m_recent;
        size_t m_next = 0;
        std::array<Derived, 8> m_derived;
        size_t m_nextDerived = 0;
    };

    // Attributes that become shared the first time a run needs them, so that all the runs a
    // converter appends with one style hold one object; with a cache, one object for the
    // equal styles of several texts.
    class Style {
    public:
        explicit Style(const TextAttributes& attributes, StyleCache* cache = nullptr)
            : m_attributes(attributes), m_cache(cache) {}
        // Attributes already shared.
        explicit Style(SharedAttributes shared, StyleCache* cache = nullptr)
            : m_attributes(*shared), m_cache(cache), m_shared(std::move(shared)) {}
        const TextAttributes& attributes() const { return m_attributes; }
        StyleCache* cache() const { return m_cache; }
        const SharedAttributes& shared() const { return m_shared ? m_shared : makeShared(); }
        // The shared object, when it has been made.
        const TextAttributes* sharedObject() const { return m_shared.get(); }

    private:
        const SharedAttributes& makeShared() const;

        const TextAttributes& m_attributes;
        StyleCache* m_cache;
        mutable SharedAttributes m_shared;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});
    // One attachment character carrying the attachment.
    static AttributedString fromAttachment(std::shared_ptr<const TextAttachment> attachment,
                                           TextAttributes attributes = {});

    const QString& string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<Run>& runs() const { return m_runs; }
    // The attributes of the character at index; empty attributes out of range.
    TextAttributes attributesAt(qsizetype index) const;

    // Room for this many more text units, so that appending them does not reallocate.
    void reserve(qsizetype units) { m_text.reserve(m_text.size() + units); }

    void append(const AttributedString& other);
    void append(const QString& text, const TextAttributes& attributes);
    void append(const QString& text, const Style& style);
    // The same for UTF-8 text, decoded straight into this string.
    void appendUtf8(QByteArrayView utf8, const TextAttributes& attributes);
    void appendUtf8(QByteArrayView utf8, const Style& style);
    // Changes the attributes of every run in [start, start + length).
    void modifyAttributes(qsizetype start, qsizetype length, const std::function<void(TextAttributes&)>& change);

    bool operator==(const AttributedString& other) const { return m_text == other.m_text && m_runs == other.m_runs; }

private:
    void appendRun(qsizetype length, const Style& style);
    void appendRun(qsizetype length, const SharedAttributes& attributes);
    // A run of its own, with no look at the last one.
    void pushRun(qsizetype length, const SharedAttributes& attributes);
    // Decodes into the text; the number of units added.
    qsizetype decodeUtf8(QByteArrayView utf8);
    void normalize();

    QString m_text;
    QList<Run> m_runs;
};

}  // namespace vontel::markdown

// Runs hold only handles (shared pointers, implicitly shared Qt values), so growing a list of them
// may move their bytes instead of copying and destroying each run.
Q_DECLARE_TYPEINFO(vontel::markdown::AttributedString::Run, Q_RELOCATABLE_TYPE);

#pragma once

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <type_traits>

namespace vontel::markdown {

// What cmark-gfm takes for a line: text up to a line feed, a carriage return, or a carriage
// return followed by a line feed. Every scanner that must see the lines the parser sees uses
// this, on UTF-16 text (QStringView) and on UTF-8 bytes (QByteArrayView) alike.
struct MarkdownLines {
    static constexpr char16_t code(QChar c) { return c.unicode(); }
    static constexpr char16_t code(char c) { return static_cast<unsigned char>(c); }

    template <typename Char>
    static constexpr bool isLineEnd(Char c) {
        return code(c) == u'\n' || code(c) == u'\r';
    }

    // The end of the line holding `from` (just before its line end, or the text's end).
    template <typename View>
    static qsizetype lineEnd(View text, qsizetype from) {
        qsizetype at = from;
        while (at < text.size() && !isLineEnd(text[at]))
            ++at;
        return at;
    }

    // The start of the line after a line that ends at `end`; text.size() when none follows.
    template <typename View>
    static qsizetype nextLineStart(View text, qsizetype end) {
        if (end >= text.size())
            return text.size();
        if (code(text[end]) == u'\r' && end + 1 < text.size() && code(text[end + 1]) == u'\n')
            return end + 2;
        return end + 1;
    }

    // Whether `at` starts a line: the text's start, or just after a line end (never between the
    // two halves of a CR LF).
    template <typename View>
    static bool isLineStart(View text, qsizetype at) {
        if (at == 0)
            return true;
        if (at > text.size() || !isLineEnd(text[at - 1]))
            return false;
        return !(code(text[at - 1]) == u'\r' && at < text.size() && code(text[at]) == u'\n');
    }
};

// Finds one character of a text in order with the library's vectorised search, each
// kept until the caller's position passes it: for scans that walk a text once from its start.
template <typename View>
class ForwardFinder {
public:
    ForwardFinder(View text, char c) : m_text(text), m_char(c) {}

    // The first position at or after `from` holding the character; the text's size when none.
    // `from` must not decrease from one call to the next.
    qsizetype next(qsizetype from) {
        if (m_at < from) {
            qsizetype at = -1;
            if constexpr (std::is_same_v<View, QStringView>)
                at = m_text.indexOf(QLatin1Char(m_char), from);
            else
                at = m_text.indexOf(m_char, from);
            m_at = at < 0 ? m_text.size() : at;
        }
        return m_at;
    }

    // How many times the character occurs in [from, to).
    qsizetype countIn(qsizetype from, qsizetype to) {
        qsizetype count = 0;
        for (qsizetype at = next(from); at < to; at = next(at + 1))
            ++count;
        return count;
    }

private:
    View m_text;
    char m_char;
    qsizetype m_at = -1;
};

// MarkdownLines::lineEnd for a walk from the start of the text to its end.
template <typename View>
class LineEndFinder {
public:
    explicit LineEndFinder(View text) : m_feed(text, '\n'), m_return(text, '\r') {}
    qsizetype lineEnd(qsizetype from) { return std::min(m_feed.next(from), m_return.next(from)); }

private:
    ForwardFinder<View> m_feed;
    ForwardFinder<View> m_return;
};

}  // namespace vontel::markdown

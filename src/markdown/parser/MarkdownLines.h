#pragma once

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The first position at or after `from` holding the unit `c`, or -1. The library's search costs
// more to set up than a line of text takes to scan, and scans call it once per line.
inline qsizetype findUnit(QStringView text, qsizetype from, char16_t c) {
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = from;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; at + 8 <= size; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)); mask != 0)
            return at + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == c)
            return at;
    }
    return -1;
}

// Whether any unit u of the text has (u & mask) == value, eight units a step: for a range of
// characters most text never holds.
inline bool containsMaskedUnit(QStringView text, char16_t mask, char16_t value) {
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i masks = _mm_set1_epi16(static_cast<short>(mask));
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(value));
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, masks), wanted)) != 0)
            return true;
    }
#endif
    for (; i < size; ++i) {
        if ((data[i] & mask) == value)
            return true;
    }
    return false;
}

// A surrogate without its other half: the display passes leave text holding one as written.
inline bool hasBrokenSurrogate(QStringView text) {
    if (!containsMaskedUnit(text, 0xF800, 0xD800))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

inline qsizetype findUnit(QByteArrayView text, qsizetype from, char c) {
    if (from >= text.size())
        return -1;
    const void* found = std::memchr(text.data() + from, c, size_t(text.size() - from));
    return found == nullptr ? -1 : static_cast<const char*>(found) - text.data();
}

// Whether `test(from, to)` holds for a stretch of the text between blank lines (whole lines, the
// blank ones left out). No paragraph, heading or table row runs over a blank line, so a bound that
// holds for every stretch holds for every block the inline parser reads.
template <typename Test>
bool anyStretch(QStringView text, Test test) {
    qsizetype stretch = -1;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = MarkdownLines::lineEnd(text, start);
        bool blank = true;
        for (qsizetype i = start; i < end && blank; ++i)
            blank = text[i] == u' ' || text[i] == u'\t';
        if (blank && stretch >= 0) {
            if (test(stretch, start))
                return true;
            stretch = -1;
        } else if (!blank && stretch < 0) {
            stretch = start;
        }
        start = MarkdownLines::nextLineStart(text, end);
    }
    return stretch >= 0 && test(stretch, text.size());
}

// Finds one character of a text in order, each kept until the caller's position passes it:
// for scans that walk a text once from its start.
template <typename View>
class ForwardFinder {
public:
    ForwardFinder(View text, char c) : m_text(text), m_char(c) {}

    // The first position at or after `from` holding the character; the text's size when none.
    // `from` must not decrease from one call to the next.
    qsizetype next(qsizetype from) {
        if (m_at < from) {
            const qsizetype at = findUnit(m_text, from, static_cast<unsigned char>(m_char));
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

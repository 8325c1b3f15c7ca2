#pragma once

#include <QChar>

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

}  // namespace vontel::markdown

#include "markdown/parser/ReferenceDefinitions.h"

#include <algorithm>

namespace vontel::markdown {

namespace {

// A label is at most this long, escapes counted as written.
constexpr qsizetype kMaxLabel = 1000;
// A destination may nest this many parentheses.
constexpr qsizetype kMaxParentheses = 32;

bool isPunctuation(char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// cmark-gfm's white space here: no vertical tab or form feed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Reader {
public:
    explicit Reader(QByteArrayView text) : m_text(text) {}

    // The end of the definition at `at`, -1 when none starts there, and the end of what it read.
    struct Definition {
        qsizetype end = -1;
        qsizetype read = -1;
    };

    Definition definitionAt(qsizetype at) const {
        qsizetype i = labelEnd(at);
        if (i < 0 || peek(i) != ':')
            return {};
        i = spacesAndOneLineEnd(i + 1);
        i = destinationEnd(i);
        if (i < 0)
            return {};
        const qsizetype beforeTitle = i;
        const qsizetype titleStart = spacesAndOneLineEnd(i);
        qsizetype title = -1;
        if (titleStart != beforeTitle) {
            title = titleEnd(titleStart);
            if (const qsizetype end = title < 0 ? -1 : lineEndAfterSpaces(title); end >= 0)
                return {end, end};
        }
        const qsizetype end = lineEndAfterSpaces(beforeTitle);
        return {end, std::max(end, title)};
    }

private:
    char peek(qsizetype i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    qsizetype spaces(qsizetype i) const {
        while (peek(i) == ' ' || peek(i) == '\t')
            ++i;
        return i;
    }

    qsizetype spacesAndOneLineEnd(qsizetype i) const {
        i = spaces(i);
        if (peek(i) == '\n')
            i = spaces(i + 1);
        return i;
    }

    // Past the line end after spaces, or the text's end; -1 when anything else follows.
    qsizetype lineEndAfterSpaces(qsizetype i) const {
        i = spaces(i);
        if (i >= m_text.size())
            return i;
        return peek(i) == '\n' ? i + 1 : -1;
    }

    qsizetype labelEnd(qsizetype at) const {
        if (peek(at) != '[')
            return -1;
        qsizetype i = at + 1;
        qsizetype length = 0;
        bool blank = true;
        while (i < m_text.size() && m_text[i] != '[' && m_text[i] != ']') {
            blank = blank && isSpace(m_text[i]);
            if (m_text[i] == '\\' && isPunctuation(peek(i + 1))) {
                i += 2;
                length += 2;
            } else {
                ++i;
                ++length;
            }
            if (length > kMaxLabel)
                return -1;
        }
        if (peek(i) != ']' || blank)
            return -1;
        return i + 1;
    }

    qsizetype destinationEnd(qsizetype at) const {
        qsizetype i = at;
        if (peek(i) == '<') {
            for (++i; i < m_text.size(); ++i) {
                if (m_text[i] == '>')
                    return i + 1 < m_text.size() ? i + 1 : -1;
                if (m_text[i] == '\\')
                    ++i;
                else if (m_text[i] == '\n' || m_text[i] == '<')
                    return -1;
            }
            return -1;
        }
        qsizetype open = 0;
        while (i < m_text.size()) {
            const char c = m_text[i];
            if (c == '\\' && isPunctuation(peek(i + 1))) {
                i += 2;
            } else if (c == '(') {
                if (++open > kMaxParentheses)
                    return -1;
                ++i;
            } else if (c == ')') {
                if (open == 0)
                    break;
                --open;
                ++i;
            } else if (isSpace(c)) {
                break;
            } else {
                ++i;
            }
        }
        // Nothing after it, not even a line end: no definition. An empty destination or open
        // parentheses are no reason.
        return i < m_text.size() ? i : -1;
    }

    // cmark-gfm takes the longest title its pattern matches: an escape may stand for the
    // character it escapes or for a backslash and a closing quote, so the title ends at the last
    // closing character that every closing (and, in parentheses, opening) character before it
    // allows by standing after a backslash.
    qsizetype titleEnd(qsizetype at) const {
        const char open = peek(at);
        const char close = open == '(' ? ')' : open;
        if (open != '"' && open != '\'' && open != '(')
            return -1;
        qsizetype end = -1;
        for (qsizetype i = at + 1; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\0')
                break;
            if (c == close)
                end = i + 1;
            if ((c == close || (open == '(' && c == '(')) && m_text[i - 1] != '\\')
                break;
        }
        return end;
    }

    QByteArrayView m_text;
};

}  // namespace

ReferenceDefinitions::Reach ReferenceDefinitions::leading(QByteArrayView content) {
    const Reader reader(content);
    Reach reach;
    while (reach.definitions < content.size() && content[reach.definitions] == '[') {
        const Reader::Definition definition = reader.definitionAt(reach.definitions);
        if (definition.end < 0)
            break;
        reach = {definition.end, std::max(reach.read, definition.read)};
    }
    return reach;
}

}  // namespace vontel::markdown

/*
 * Supplies the last-child descent and the marker matching used to find unfinished emphasis. Both
 * matchers share one helper and differ only in their pattern. Each pattern is built at its first
 * use and kept for the life of the program.
 */
#include "markdown/parser/scanners/PartialMarkup.h"

#include <QRegularExpression>

namespace vontel::markdown {

namespace {

// Absent when the pattern does not compile; the rule using it then never matches.
const QRegularExpression* compiled(const QRegularExpression& expression) {
    // This is the address of the caller's object, so it must outlive the pointer, as the
    // function-local statics below do.
    return expression.isValid() ? &expression : nullptr;
}

const QRegularExpression* partialStrong() {
    static const QRegularExpression expression(QStringLiteral("(?:\\*\\*|__).*$"));
    return compiled(expression);
}

const QRegularExpression* partialItalic() {
    static const QRegularExpression expression(QStringLiteral("(?:\\*|_).*$"));
    return compiled(expression);
}

// The match begins at the first marker and takes in later ones: `a *b _c` with the single-marker
// pattern gives start 2, length 5.
std::optional<TextRange> soleMatchAtEnd(const QRegularExpression* expression, const QString& text) {
    if (expression == nullptr)
        return std::nullopt;
    std::optional<TextRange> found;
    int count = 0;
    auto matches = expression->globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (++count > 1)
            return std::nullopt;
        found = TextRange{match.capturedStart(), match.capturedLength()};
    }
    // `$` also matches before a final line feed, so `*a` plus a line feed matches 2 of 3 units and
    // is refused here.
    if (!found || found->start + found->length != text.size())
        return std::nullopt;
    return found;
}

}  // namespace

MarkdownNode rightMostDescendant(const MarkdownNode& node) {
    MarkdownNode current = node;
    for (MarkdownNode last = current.lastChild(); last; last = current.lastChild())
        current = last;
    return current;
}

std::optional<TextRange> matchesPartialStrong(const QString& text) {
    return soleMatchAtEnd(partialStrong(), text);
}

std::optional<TextRange> matchesPartialItalic(const QString& text) {
    return soleMatchAtEnd(partialItalic(), text);
}

}  // namespace vontel::markdown

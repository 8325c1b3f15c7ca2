/*
 * Maps each LaTeX matching rule to its case name; the reverse lookup and the hash both go through
 * that one mapping, so a renamed case changes in one place.
 */
#include "markdown/parser/MarkdownParseOption.h"

#include <QHashFunctions>

namespace vontel::markdown {

QString rawValue(LatexMatching matching) {
    switch (matching) {
    case LatexMatching::inlineSlashBracket: return QStringLiteral("inlineSlashBracket");
    case LatexMatching::blockDollar: return QStringLiteral("blockDollar");
    case LatexMatching::blockSlashBracket: return QStringLiteral("blockSlashBracket");
    }
    // Reached only by a value cast from outside the enum, which gets a null string.
    return {};
}

std::optional<LatexMatching> latexMatchingFromRawValue(const QString& raw) {
    for (LatexMatching matching : kAllLatexMatchings) {
        if (rawValue(matching) == raw)
            return matching;
    }
    return std::nullopt;
}

size_t qHash(LatexMatching matching, size_t seed) {
    return ::qHash(rawValue(matching), seed);
}

}  // namespace vontel::markdown

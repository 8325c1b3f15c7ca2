#pragma once

#include <QString>

#include <vector>

namespace vontel::markdown {

struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// Splits [location, location + length) of a text into consecutive ranges that cover it exactly:
// each word (by ICU's word boundaries for the current locale, which split Chinese and Japanese
// into dictionary words) and each gap between words (spaces, punctuation) is a range of its own.
// Empty for a range that does not lie inside the text.
std::vector<TextRange> splitIntoWords(const QString& text, TextRange range);

}  // namespace vontel::markdown

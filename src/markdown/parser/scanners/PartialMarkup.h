#pragma once

#include "markdown/parser/MarkdownNode.h"

#include <QString>

#include <optional>

namespace vontel::markdown {

// A range of a text, in UTF-16 code units.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

// The node reached by stepping to the last child until a node has none; the node itself when
// it has no children. Iterative, so any depth is safe.
MarkdownNode rightMostDescendant(const MarkdownNode& node);

// The range of an unclosed "**" or "__" (or "*" or "_") that runs to the end of the text: only
// when the text holds exactly one such match and it ends at the end.
std::optional<TextRange> matchesPartialStrong(const QString& text);
std::optional<TextRange> matchesPartialItalic(const QString& text);

}  // namespace vontel::markdown

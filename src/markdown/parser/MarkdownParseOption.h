#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace vontel::markdown {

// Which LaTeX delimiters the pre-processor turns into Markdown the converters recognise.
enum class LatexMatching { inlineSlashBracket, blockDollar, blockSlashBracket };

inline constexpr std::array kAllLatexMatchings{LatexMatching::inlineSlashBracket, LatexMatching::blockDollar,
                                               LatexMatching::blockSlashBracket};

QString rawValue(LatexMatching matching);
// Exactly the three case names, letter case included; nothing for any other text.
std::optional<LatexMatching> latexMatchingFromRawValue(const QString& raw);
size_t qHash(LatexMatching matching, size_t seed = 0);

using LatexMatchingSet = QSet<LatexMatching>;

}  // namespace vontel::markdown

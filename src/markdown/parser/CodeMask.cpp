#include "markdown/parser/CodeMask.h"

#include "markdown/parser/CodeBlockScanner.h"
#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/TableCellLimit.h"

#include <charconv>
#include <vector>

namespace vontel::markdown {

namespace {

// Noncharacters: never meaningful in model text, so they cannot collide with real content.
constexpr char16_t kOpen = u'\uFDD0';
constexpr char16_t kClose = u'\uFDD1';

using Range = CodeBlockScanner::Lines;

bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whether the text holds either placeholder character: one pass instead of one search for each.
bool holdsPlaceholderCharacter(QStringView text) {
    static_assert((kOpen & ~1u) == kOpen && kClose == kOpen + 1);
    return containsMaskedUnit(text, 0xFFFE, kOpen);
}

// Only code the parser would find can hide formulas; without these characters there is none.
bool mayHoldCode(const QString& text) {
    return text.contains(QLatin1Char('`')) || text.contains(QLatin1Char('~')) || text.contains(QLatin1Char('\t')) ||
           text.contains(QLatin1String("    "));
}

qsizetype runLength(const QString& text, qsizetype at) {
    qsizetype end = at;
    while (end < text.size() && text[end] == QLatin1Char('`'))
        ++end;
    return end - at;
}

// Whether the line after the line end at `at` is blank, which ends a paragraph and any code span.
bool isBlankLineAfter(const QString& text, qsizetype at) {
    qsizetype i = MarkdownLines::nextLineStart(QStringView(text), at);
    while (i < text.size() && isHorizontalSpace(text[i]))
        ++i;
    return i >= text.size() || MarkdownLines::isLineEnd(text[i]);
}

// Code spans between from and to: a backtick run closed by the next run of the same length
// within the same paragraph. Backslash escapes hold outside spans only.
void collectCodeSpans(const QString& text, qsizetype from, qsizetype to, std::vector<Range>& out) {
    qsizetype i = from;
    while (i < to) {
        // Jump to the next backtick; the backslashes just before it, counted from i, tell
        // whether it is escaped (each backslash escapes the character after it).
        const qsizetype tick = text.indexOf(QLatin1Char('`'), i);
        if (tick < 0 || tick >= to)
            return;
        qsizetype slash = tick;
        while (slash > i && text[slash - 1] == QLatin1Char('\\'))
            --slash;
        if ((tick - slash) % 2 == 1) {
            i = tick + 1;
            continue;
        }
        i = tick;
        const qsizetype length = runLength(text, i);
        qsizetype j = i + length;
        qsizetype closeEnd = -1;
        while (j < to) {
            if (MarkdownLines::isLineEnd(text[j]) && isBlankLineAfter(text, j))
                break;
            if (text[j] == QLatin1Char('`')) {
                const qsizetype other = runLength(text, j);
                if (other == length) {
                    closeEnd = j + other;
                    break;
                }
                j += other;
                continue;
            }
            ++j;
        }
        if (closeEnd < 0 || closeEnd > to) {
            i += length;
            continue;
        }
        out.push_back({i, closeEnd});
        i = closeEnd;
    }
}

}  // namespace

CodeMask CodeMask::mask(const QString& text) {
    return maskWithinBudget(TableCellLimit::apply(text));
}

CodeMask CodeMask::maskWithinBudget(const QString& text) {
    CodeMask result;
    // Text that already holds the placeholder characters cannot be masked safely.
    if (!mayHoldCode(text) || holdsPlaceholderCharacter(text)) {
        result.m_masked = text;
        return result;
    }
    std::vector<Range> ranges;
    qsizetype cursor = 0;
    for (const Range& block : CodeBlockScanner::find(text)) {
        collectCodeSpans(text, cursor, block.start, ranges);
        ranges.push_back(block);
        cursor = block.end;
    }
    collectCodeSpans(text, cursor, text.size(), ranges);
    if (ranges.empty()) {
        result.m_masked = text;
        return result;
    }

    QString masked;
    masked.reserve(text.size());
    result.m_regions.reserve(qsizetype(ranges.size()));
    cursor = 0;
    for (const Range& range : ranges) {
        masked += QStringView(text).mid(cursor, range.start - cursor);
        masked += QChar(kOpen);
        char digits[24];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), result.m_regions.size());
        masked += QLatin1StringView(digits, end - digits);
        masked += QChar(kClose);
        result.m_regions << text.mid(range.start, range.end - range.start);
        result.m_regionUnits += range.end - range.start;
        cursor = range.end;
    }
    masked += QStringView(text).mid(cursor);
    result.m_masked = masked;
    return result;
}

bool CodeMask::containsPlaceholder(QStringView text) {
    return text.contains(QChar(kOpen));
}

QString CodeMask::restore(const QString& text) const {
    if (m_regions.isEmpty())
        return text;
    QString out;
    // The code comes back in place of its placeholders: room for all of it at once.
    out.reserve(text.size() + m_regionUnits);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QChar(kOpen), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QChar(kClose), open + 1);
        bool ok = false;
        const int index = close < 0 ? -1 : QStringView(text).mid(open + 1, close - open - 1).toInt(&ok);
        if (!ok || index < 0 || index >= m_regions.size()) {
            out += text[open];
            i = open + 1;
            continue;
        }
        out += m_regions[index];
        i = close + 1;
    }
    return out;
}

}  // namespace vontel::markdown

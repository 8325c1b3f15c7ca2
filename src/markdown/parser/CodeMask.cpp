#include "markdown/parser/CodeMask.h"

#include "markdown/parser/CodeBlockScanner.h"
#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/TableCellLimit.h"

#include <algorithm>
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
    // Text that already holds the placeholder characters cannot be masked safely.
    if (!mayHoldCode(text) || holdsPlaceholderCharacter(text)) {
        CodeMask result;
        result.m_text = text;
        result.m_masked = text;
        return result;
    }
    std::vector<Range> ranges;
    std::optional<CodeBlockScanner::Scan> scanned = CodeBlockScanner::scanFrom(text, 0, {});
    std::vector<Range> blocks = scanned ? std::move(scanned->blocks) : CodeBlockScanner::parsed(text);
    qsizetype cursor = 0;
    for (const Range& block : blocks) {
        collectCodeSpans(text, cursor, block.start, ranges);
        ranges.push_back(block);
        cursor = block.end;
    }
    collectCodeSpans(text, cursor, text.size(), ranges);
    if (!scanned)
        return build(text, ranges, {});
    std::vector<qsizetype> fresh;
    fresh.reserve(scanned->freshStarts.size() + 1);
    fresh.push_back(0);
    fresh.insert(fresh.end(), scanned->freshStarts.begin(), scanned->freshStarts.end());
    return build(text, ranges, std::move(fresh));
}

CodeMask CodeMask::build(const QString& text, const std::vector<Range>& ranges, std::vector<qsizetype> freshStarts) {
    CodeMask result;
    result.m_text = text;
    if (!freshStarts.empty())
        result.m_freshStarts = std::move(freshStarts);
    if (ranges.empty()) {
        result.m_masked = text;
        return result;
    }
    QString masked;
    masked.reserve(text.size());
    result.m_regions.reserve(ranges.size());
    qsizetype cursor = 0;
    for (const Range& range : ranges) {
        masked += QStringView(text).mid(cursor, range.start - cursor);
        const qsizetype maskedStart = masked.size();
        masked += QChar(kOpen);
        char digits[24];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), result.m_regions.size());
        masked += QLatin1StringView(digits, end - digits);
        masked += QChar(kClose);
        result.m_regions.push_back({range.start, range.end, maskedStart, masked.size()});
        result.m_regionUnits += range.end - range.start;
        cursor = range.end;
    }
    masked += QStringView(text).mid(cursor);
    result.m_masked = masked;
    return result;
}

qsizetype CodeMask::textPosition(qsizetype masked) const {
    // The last region whose placeholder ends at or before the position.
    const auto after = std::upper_bound(m_regions.begin(), m_regions.end(), masked,
                                        [](qsizetype at, const Region& region) { return at < region.maskedEnd; });
    if (after == m_regions.begin())
        return masked;
    const Region& before = *(after - 1);
    return before.end + (masked - before.maskedEnd);
}

CodeMask CodeMask::afterEdits(const QString& text, const std::vector<Edit>& edits) const {
    if (!m_freshStarts || edits.empty())
        return maskWithinBudget(text);
    for (const Edit& edit : edits) {
        if (holdsPlaceholderCharacter(QStringView(text).mid(edit.newStart, edit.newEnd - edit.newStart)))
            return maskWithinBudget(text);
    }
    const std::vector<qsizetype>& oldFresh = *m_freshStarts;
    std::vector<Range> ranges;
    ranges.reserve(m_regions.size() + 2 * edits.size());
    std::vector<qsizetype> fresh;
    fresh.reserve(oldFresh.size() + edits.size());

    // The old results from oldPos on hold in the new text, moved by delta, up to the next edit.
    qsizetype oldPos = 0;
    qsizetype delta = 0;
    auto region = m_regions.begin();
    auto freshAt = oldFresh.begin();
    const auto keepOld = [&](qsizetype to) {
        region = std::lower_bound(region, m_regions.end(), oldPos,
                                  [](const Region& r, qsizetype at) { return r.start < at; });
        for (; region != m_regions.end() && region->start < to; ++region)
            ranges.push_back({region->start + delta, region->end + delta});
        freshAt = std::lower_bound(freshAt, oldFresh.end(), oldPos);
        for (; freshAt != oldFresh.end() && *freshAt < to; ++freshAt)
            fresh.push_back(*freshAt + delta);
    };

    size_t next = 0;
    while (next < edits.size()) {
        // Afresh from the last fresh start before the edit: the text up to the edit is unchanged.
        const qsizetype from = *(std::upper_bound(oldFresh.begin(), oldFresh.end(), edits[next].start) - 1);
        keepOld(from);
        const qsizetype windowStart = from + delta;
        const size_t first = next;
        qsizetype resume = -1;
        // Stop at a fresh start past the edits where the old scan started afresh too: from there on
        // both read the same text the same way.
        const auto stop = [&](qsizetype at) {
            while (next < edits.size() && edits[next].newEnd <= at) {
                delta = edits[next].newEnd - edits[next].end;
                ++next;
            }
            if (next == first || (next < edits.size() && edits[next].newStart < at))
                return false;
            if (!std::binary_search(oldFresh.begin(), oldFresh.end(), at - delta))
                return false;
            resume = at - delta;
            return true;
        };
        std::optional<CodeBlockScanner::Scan> scanned = CodeBlockScanner::scanFrom(text, windowStart, stop);
        if (!scanned)
            return maskWithinBudget(text);
        fresh.push_back(windowStart);
        fresh.insert(fresh.end(), scanned->freshStarts.begin(), scanned->freshStarts.end());
        qsizetype cursor = windowStart;
        for (const Range& block : scanned->blocks) {
            collectCodeSpans(text, cursor, block.start, ranges);
            ranges.push_back(block);
            cursor = block.end;
        }
        collectCodeSpans(text, cursor, scanned->end, ranges);
        if (resume < 0)
            return build(text, ranges, std::move(fresh));
        oldPos = resume;
    }
    keepOld(m_text.size() + 1);
    return build(text, ranges, std::move(fresh));
}

bool CodeMask::containsPlaceholder(QStringView text) {
    return text.contains(QChar(kOpen));
}

QString CodeMask::restore(const QString& text) const {
    std::vector<Edit> none;
    return restore(text, none);
}

QString CodeMask::restore(const QString& text, std::vector<Edit>& edits) const {
    for (Edit& edit : edits) {
        edit.start = textPosition(edit.start);
        edit.end = textPosition(edit.end);
    }
    if (m_regions.empty())
        return text;
    QString out;
    // The code comes back in place of its placeholders: room for all of it at once.
    out.reserve(text.size() + m_regionUnits);
    // The edits' positions in the stretch [from, to] of the text, about to be copied, move with it;
    // a position at a placeholder stays before its code.
    size_t pending = 0;
    bool atEnd = false;
    const auto carry = [&](qsizetype from, qsizetype to) {
        for (; pending < edits.size(); ++pending) {
            Edit& edit = edits[pending];
            if (!atEnd) {
                if (edit.newStart > to)
                    return;
                edit.newStart = out.size() + (edit.newStart - from);
                atEnd = true;
            }
            if (edit.newEnd > to)
                return;
            edit.newEnd = out.size() + (edit.newEnd - from);
            atEnd = false;
        }
    };
    const QStringView source(m_text);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QChar(kOpen), i);
        if (open < 0) {
            carry(i, text.size());
            out += QStringView(text).mid(i);
            break;
        }
        carry(i, open);
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(QChar(kClose), open + 1);
        bool ok = false;
        const int index = close < 0 ? -1 : QStringView(text).mid(open + 1, close - open - 1).toInt(&ok);
        if (!ok || index < 0 || size_t(index) >= m_regions.size()) {
            out += text[open];
            i = open + 1;
            continue;
        }
        const Region& region = m_regions[size_t(index)];
        out += source.mid(region.start, region.end - region.start);
        i = close + 1;
    }
    carry(text.size(), text.size());
    return out;
}

}  // namespace vontel::markdown

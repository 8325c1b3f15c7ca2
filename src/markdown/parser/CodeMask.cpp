#include "markdown/parser/CodeMask.h"

#include <optional>
#include <vector>

namespace vontel::markdown {

namespace {

// Noncharacters: never meaningful in model text, so they cannot collide with real content.
constexpr char16_t kOpen = u'\uFDD0';
constexpr char16_t kClose = u'\uFDD1';

struct Range {
    qsizetype start;
    qsizetype end;
};

// A carriage return counts as well: it is the first half of a CR LF line end.
bool isHorizontalSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Skips the quote markers, indentation and list markers that may stand before a fence.
qsizetype skipContainerMarkers(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && (isHorizontalSpace(line[i]) || line[i] == QLatin1Char('>')))
        ++i;
    for (;;) {
        qsizetype j = i;
        if (j < line.size() && (line[j] == QLatin1Char('-') || line[j] == QLatin1Char('+') || line[j] == QLatin1Char('*'))) {
            ++j;
        } else {
            const qsizetype digitsStart = j;
            while (j < line.size() && j - digitsStart < 10 && line[j].isDigit() && line[j].unicode() < 128)
                ++j;
            if (j == digitsStart || j - digitsStart > 9 || j >= line.size() ||
                (line[j] != QLatin1Char('.') && line[j] != QLatin1Char(')')))
                return i;
            ++j;
        }
        if (j >= line.size() || !isHorizontalSpace(line[j]))
            return i;
        while (j < line.size() && isHorizontalSpace(line[j]))
            ++j;
        i = j;
    }
}

struct Fence {
    QChar character;
    qsizetype length = 0;
    qsizetype end = 0;  // just after the fence characters
};

std::optional<Fence> fenceAt(QStringView line, qsizetype start) {
    if (start >= line.size() || (line[start] != QLatin1Char('`') && line[start] != QLatin1Char('~')))
        return std::nullopt;
    const QChar character = line[start];
    qsizetype end = start;
    while (end < line.size() && line[end] == character)
        ++end;
    if (end - start < 3)
        return std::nullopt;
    return Fence{character, end - start, end};
}

std::optional<Fence> openingFence(QStringView line) {
    std::optional<Fence> fence = fenceAt(line, skipContainerMarkers(line));
    // A backtick fence's info string may not hold a backtick.
    if (fence && fence->character == QLatin1Char('`') && line.mid(fence->end).contains(QLatin1Char('`')))
        return std::nullopt;
    return fence;
}

bool closesFence(QStringView line, const Fence& opening) {
    qsizetype i = 0;
    while (i < line.size() && (isHorizontalSpace(line[i]) || line[i] == QLatin1Char('>')))
        ++i;
    const std::optional<Fence> fence = fenceAt(line, i);
    if (!fence || fence->character != opening.character || fence->length < opening.length)
        return false;
    for (qsizetype j = fence->end; j < line.size(); ++j) {
        if (!isHorizontalSpace(line[j]))
            return false;
    }
    return true;
}

std::vector<Range> fencedRanges(const QString& text) {
    std::vector<Range> ranges;
    qsizetype lineStart = 0;
    std::optional<Fence> open;
    qsizetype fenceStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        if (!open) {
            open = openingFence(line);
            fenceStart = lineStart;
        } else if (closesFence(line, *open)) {
            ranges.push_back({fenceStart, lineEnd});
            open.reset();
        }
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd + 1;
    }
    if (open)
        ranges.push_back({fenceStart, text.size()});
    return ranges;
}

qsizetype runLength(const QString& text, qsizetype at) {
    qsizetype end = at;
    while (end < text.size() && text[end] == QLatin1Char('`'))
        ++end;
    return end - at;
}

bool isBlankLineAt(const QString& text, qsizetype newline) {
    qsizetype i = newline + 1;
    while (i < text.size() && isHorizontalSpace(text[i]))
        ++i;
    return i >= text.size() || text[i] == QLatin1Char('\n');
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
            if (text[j] == QLatin1Char('\n') && isBlankLineAt(text, j))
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
    CodeMask result;
    result.m_canHide = !text.contains(QChar(kOpen)) && !text.contains(QChar(kClose));
    if (!result.m_canHide || (!text.contains(QLatin1Char('`')) && !text.contains(QLatin1Char('~')))) {
        result.m_masked = text;
        return result;
    }
    std::vector<Range> ranges;
    qsizetype cursor = 0;
    for (const Range& fenced : fencedRanges(text)) {
        collectCodeSpans(text, cursor, fenced.start, ranges);
        ranges.push_back(fenced);
        cursor = fenced.end;
    }
    collectCodeSpans(text, cursor, text.size(), ranges);

    QString masked;
    masked.reserve(text.size());
    cursor = 0;
    for (const Range& range : ranges) {
        masked += QStringView(text).mid(cursor, range.start - cursor);
        masked += QChar(kOpen) + QString::number(result.m_regions.size()) + QChar(kClose);
        result.m_regions << text.mid(range.start, range.end - range.start);
        cursor = range.end;
    }
    masked += QStringView(text).mid(cursor);
    result.m_masked = masked;
    return result;
}

std::optional<QString> CodeMask::hide(const QString& piece) {
    if (!m_canHide)
        return std::nullopt;
    const QString placeholder = QChar(kOpen) + QString::number(m_regions.size()) + QChar(kClose);
    m_regions << piece;
    return placeholder;
}

bool CodeMask::containsPlaceholder(QStringView text) {
    return text.contains(QChar(kOpen));
}

QString CodeMask::restore(const QString& text) const {
    if (m_regions.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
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

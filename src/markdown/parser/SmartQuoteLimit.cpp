#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/CodeMask.h"
#include "markdown/parser/MarkdownLines.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace vontel::markdown {

namespace {

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

// Whether a line (from its first non-space character) starts a block of its own: an ATX
// heading or a bullet list item.
bool startsBlock(QStringView text, qsizetype at) {
    const auto follows = [&](qsizetype i) {
        return i >= text.size() || text[i] == u' ' || text[i] == u'\t' || MarkdownLines::isLineEnd(text[i]);
    };
    if (at >= text.size())
        return false;
    if (text[at] == u'#') {
        qsizetype i = at;
        while (i < text.size() && text[i] == u'#')
            ++i;
        return i - at <= 6 && follows(i);
    }
    return (text[at] == u'-' || text[at] == u'*' || text[at] == u'+') && follows(at + 1);
}

// The quotes to escape, in text order.
std::vector<qsizetype> quotesToEscape(QStringView text) {
    std::vector<qsizetype> out;
    qsizetype inBlock = 0;
    bool blockStart = true;
    bool html = false;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype first = i;
        while (first < text.size() && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        const bool blank = first >= text.size() || MarkdownLines::isLineEnd(text[first]);
        if (blank || startsBlock(text, first)) {
            inBlock = 0;
            html = false;
        } else if (blockStart) {
            html = text[first] == u'<';
        }
        blockStart = blank;
        const qsizetype end = MarkdownLines::lineEnd(text, first);
        for (qsizetype at = first; at < end;) {
            if (!isQuote(text[at])) {
                ++at;
                continue;
            }
            qsizetype runEnd = at;
            while (runEnd < end && isQuote(text[runEnd]))
                ++runEnd;
            qsizetype slashes = 0;
            while (at - slashes > i && text[at - slashes - 1] == u'\\')
                ++slashes;
            // A backslash before the run escapes its first quote already.
            const qsizetype from = slashes % 2 == 1 ? at + 1 : at;
            if (!html) {
                const bool longRun = runEnd - from > SmartQuoteLimit::kMaxRun;
                for (qsizetype q = from; q < runEnd; ++q) {
                    if (longRun || ++inBlock > SmartQuoteLimit::kMaxPerBlock)
                        out.push_back(q);
                }
            }
            at = runEnd;
        }
        if (end >= text.size())
            break;
        i = MarkdownLines::nextLineStart(text, end);
    }
    return out;
}

// Quick test: few quotes and no long run anywhere need no escaping.
bool needsNoEscaping(QStringView text) {
    ForwardFinder<QStringView> single(text, '\'');
    ForwardFinder<QStringView> dual(text, '"');
    qsizetype quotes = 0;
    qsizetype run = 0;
    qsizetype previous = -2;
    for (qsizetype at = std::min(single.next(0), dual.next(0)); at < text.size();
         at = std::min(single.next(at + 1), dual.next(at + 1))) {
        run = at == previous + 1 ? run + 1 : 1;
        if (run > SmartQuoteLimit::kMaxRun || ++quotes > SmartQuoteLimit::kMaxPerBlock)
            return false;
        previous = at;
    }
    return true;
}

}  // namespace

QString SmartQuoteLimit::apply(const QString& text) {
    if (needsNoEscaping(text))
        return text;
    const CodeMask mask = CodeMask::maskWithinBudget(text);
    const QString& masked = mask.maskedText();
    const std::vector<qsizetype> positions = quotesToEscape(masked);
    if (positions.empty())
        return text;
    QString out;
    out.reserve(masked.size() + qsizetype(positions.size()));
    qsizetype cursor = 0;
    for (const qsizetype at : positions) {
        out += QStringView(masked).mid(cursor, at - cursor);
        out += QLatin1Char('\\');
        cursor = at;
    }
    out += QStringView(masked).mid(cursor);
    return mask.restore(out);
}

}  // namespace vontel::markdown

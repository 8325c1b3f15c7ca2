#include "markdown/parser/QuoteDepthLimit.h"

#include <QStringView>

#include <algorithm>
#include <vector>

namespace vontel::markdown {

namespace {

// The most a marker may be indented and still open or continue a quote.
constexpr int kMostMarkerIndent = 3;
// The most digits an ordered list item's number may have.
constexpr int kMostListDigits = 9;

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

struct Line {
    qsizetype start = 0;
    qsizetype end = 0;  // before the line end
    int markers = 0;
    // Where the last marker's indentation begins.
    qsizetype lastMarker = 0;
};

// Where each marker of the line's chain of quotes begins, read as cmark-gfm reads markers: up to
// three spaces, `>`, and one optional space. Stops after `stopAt` markers when given.
qsizetype readMarkers(QStringView text, Line& line, int stopAt = -1) {
    qsizetype pos = line.start;
    line.markers = 0;
    for (;;) {
        qsizetype at = pos;
        while (at < line.end && at - pos <= kMostMarkerIndent && text[at] == QLatin1Char(' '))
            ++at;
        if (at - pos > kMostMarkerIndent || at >= line.end || text[at] != QLatin1Char('>'))
            return pos;
        if (line.markers == stopAt)
            return pos;
        line.lastMarker = pos;
        ++line.markers;
        pos = at + 1;
        if (pos < line.end && text[pos] == QLatin1Char(' '))
            ++pos;
    }
}

enum class Rest { blank, plain, unsure };

// What follows the markers: nothing, text that can only go on or start a paragraph or an ATX
// heading, or something that may open another kind of block or hangs on a tab's width.
Rest restOf(QStringView text, const Line& line, qsizetype from) {
    qsizetype at = from;
    bool tab = false;
    for (; at < line.end && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t')); ++at)
        tab = tab || text[at] == QLatin1Char('\t');
    if (at >= line.end)
        return Rest::blank;
    if (tab)
        return Rest::unsure;
    static const QString kOpeners = QStringLiteral("-+*_=:|`~<>");
    if (kOpeners.contains(text[at]))
        return Rest::unsure;
    qsizetype digits = at;
    while (digits < line.end && digits - at <= kMostListDigits && text[digits].isDigit())
        ++digits;
    if (digits > at && digits < line.end && (text[digits] == QLatin1Char('.') || text[digits] == QLatin1Char(')')))
        return Rest::unsure;
    return Rest::plain;
}

// Whether the line may open a fenced code block or an HTML block, inside whatever containers:
// both may go on past blank lines. Read generously, past anything a container's marker holds.
bool mayOpenLongBlock(QStringView text, const Line& line) {
    static const QString kContainerCharacters = QStringLiteral(" \t>-+*.)[]xX0123456789");
    qsizetype at = line.start;
    while (at < line.end && kContainerCharacters.contains(text[at]))
        ++at;
    const QStringView rest = text.sliced(at, line.end - at);
    return rest.startsWith(QLatin1Char('<')) || rest.startsWith(QLatin1String("```")) ||
           rest.startsWith(QLatin1String("~~~"));
}

class Thinning {
public:
    Thinning(QStringView text, int deepest) : m_text(text), m_deepest(deepest) {}

    // Takes the stretch's lines; writes the text up to its end into the output once one stretch
    // has changed.
    void stretch(const std::vector<Line>& lines, bool sure) {
        if (!sure)
            return;
        std::vector<int> depths;
        for (const Line& line : lines) {
            if (line.markers > m_deepest)
                depths.push_back(line.markers);
        }
        if (depths.empty())
            return;
        std::sort(depths.begin(), depths.end());
        depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
        for (const Line& line : lines) {
            if (line.markers <= m_deepest)
                continue;
            const int kept = m_deepest + 1 + int(std::lower_bound(depths.begin(), depths.end(), line.markers) - depths.begin());
            if (kept == line.markers)
                continue;
            Line read = line;
            const qsizetype cut = readMarkers(m_text, read, kept - 1);
            if (m_out.isNull())
                m_out.reserve(m_text.size());
            m_out += m_text.sliced(m_copied, cut - m_copied);
            m_copied = line.lastMarker;
        }
    }

    QString finish(const QString& text) {
        if (m_out.isNull())
            return text;
        m_out += m_text.sliced(m_copied);
        return m_out;
    }

private:
    QStringView m_text;
    int m_deepest;
    QString m_out;
    qsizetype m_copied = 0;
};

}  // namespace

QString QuoteDepthLimit::apply(const QString& text, int deepest) {
    // A line past the depth holds more markers than that.
    if (text.count(QLatin1Char('>')) <= deepest)
        return text;
    const QStringView view(text);
    Thinning thinning(view, deepest);
    std::vector<Line> lines;
    bool sure = true;
    bool mayBeInLongBlock = false;
    for (qsizetype start = 0; start <= view.size();) {
        qsizetype end = start;
        while (end < view.size() && !isLineEnd(view[end]))
            ++end;
        Line line{start, end};
        const qsizetype rest = readMarkers(view, line);
        const Rest kind = restOf(view, line, rest);
        if (line.markers == 0 && kind == Rest::blank) {
            thinning.stretch(lines, sure && !mayBeInLongBlock);
            lines.clear();
            sure = true;
        } else {
            lines.push_back(line);
            sure = sure && kind != Rest::unsure;
        }
        mayBeInLongBlock = mayBeInLongBlock || mayOpenLongBlock(view, line);
        if (end >= view.size())
            break;
        start = end + (view[end] == QLatin1Char('\r') && end + 1 < view.size() && view[end + 1] == QLatin1Char('\n') ? 2 : 1);
    }
    thinning.stretch(lines, sure && !mayBeInLongBlock);
    return thinning.finish(text);
}

}  // namespace vontel::markdown

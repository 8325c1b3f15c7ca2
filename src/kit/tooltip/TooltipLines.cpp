/*
 * Breaks a paragraph into lines no wider than a given width where the text allows it, measuring
 * through a caller's function. unitsOf first cuts the text into consecutive units that must not be
 * split further, giving addresses and overlong words their own break rules. lines then packs those
 * units greedily, and widestLine measures the result. Units cover the text without gaps, so a line
 * is just a range of offsets into the paragraph.
 */
#include "kit/tooltip/TooltipLines.h"

#include <QList>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vontel::kit {

namespace {

struct Unit {
    // Offsets into the paragraph; end is exclusive and equals the next unit's start, trailing
    // spaces included.
    qsizetype start = 0;
    qsizetype end = 0;
    bool newLine = false; // the first piece of an address that did not fit whole starts a line
};

struct Span {
    qsizetype start;
    qsizetype end;
};

// Addresses and paths: runs of the characters URLs are written with that hold a slash and a letter
// or digit.
QList<Span> addresses(const QString& text) {
    static const QRegularExpression run(QStringLiteral("[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]+"));
    QList<Span> spans;
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString word = m.captured();
        if (word.contains(QLatin1Char('/')) && std::any_of(word.cbegin(), word.cend(), [](QChar c) {
                return c.isLetterOrNumber();
            }))
            spans.append({m.capturedStart(), m.capturedEnd()});
    }
    return spans;
}

const Span* spanAt(const QList<Span>& spans, qsizetype position) {
    for (const Span& span : spans) {
        // Strict at both ends: a break right before or right after an address stays allowed, one
        // inside it does not.
        if (position > span.start && position < span.end)
            return &span;
    }
    return nullptr;
}

// Spaces at the end of a line don't count towards its width, so a word that fits isn't pushed down
// by the space after it.
QStringView trimmedEnd(QStringView text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

// Splits [start, end) at `breaks` (positions inside it) into units.
void splitAt(QList<Unit>& units, qsizetype start, qsizetype end, const QList<qsizetype>& breaks, bool firstOnNewLine) {
    qsizetype from = start;
    bool first = true;
    for (qsizetype at : breaks) {
        // Only the first piece can carry the flag; later pieces wrap by the ordinary fit test.
        units.append({from, at, first && firstOnNewLine});
        first = false;
        from = at;
    }
    units.append({from, end, first && firstOnNewLine});
}

QList<Unit> unitsOf(const QString& text, qreal width, const TooltipLines::Advance& advance) {
    const QList<Span> spans = addresses(text);
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        if (!spanAt(spans, at))
            breaks.append(at);
    }
    // Text may break before a slash after a space: an address or a path may start a line.
    for (const Span& span : spans) {
        // In "see /tmp/a" this adds a break at 4, before the slash. The contains check avoids a
        // duplicate, which would make an empty unit.
        if (span.start > 0 && text.at(span.start - 1).isSpace() && !breaks.contains(span.start))
            breaks.append(span.start);
    }
    std::sort(breaks.begin(), breaks.end());
    // The end of the text closes the last unit.
    breaks.append(text.size());

    QList<Unit> units;
    qsizetype from = 0;
    for (qsizetype to : std::as_const(breaks)) {
        const QStringView unit = trimmedEnd(QStringView(text).mid(from, to - from));
        if (advance(unit) <= width) {
            units.append({from, to, false});
            from = to;
            continue;
        }
        QList<qsizetype> inner;
        bool address = false;
        for (const Span& span : spans) {
            if (span.end <= from || span.start >= to)
                continue;
            address = true;
            // Before a slash that starts a segment: not inside "//", not before a closing slash, and
            // not after a piece without a letter or digit ("~", "..").
            qsizetype piece = std::max(span.start, from);
            bool named = false;
            for (qsizetype at = piece; at < span.end - 1 && at < to; ++at) {
                const QChar c = text.at(at);
                if (at > piece && named && c == QLatin1Char('/') && text.at(at - 1) != QLatin1Char('/') &&
                    text.at(at + 1) != QLatin1Char('/')) {
                    inner.append(at);
                    piece = at;
                    named = false;
                }
                named = named || c.isLetterOrNumber();
            }
        }
        // An address with no suitable slash skips this and stays whole, even if it is wider than
        // the line.
        if (!address) {
            // A plain word wider than the line: between characters, as many as fit.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(from, to - from));
            qsizetype lineFrom = from;
            qsizetype last = from;
            for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
                const qsizetype position = from + at;
                if (position >= to)
                    break;
                // last is the latest boundary that still fitted. If three characters fit,
                // "abcdefgh" breaks at 3 and 6. Requiring last > lineFrom keeps a single character
                // wider than the line from producing an empty piece.
                if (advance(QStringView(text).mid(lineFrom, position - lineFrom)) > width && last > lineFrom) {
                    inner.append(last);
                    lineFrom = last;
                }
                last = position;
            }
            // The loop stops before measuring up to the end of the unit, so the tail is checked
            // here: "abcd" with room for three breaks at 3.
            if (advance(trimmedEnd(QStringView(text).mid(lineFrom, to - lineFrom))) > width && last > lineFrom)
                inner.append(last);
        }
        splitAt(units, from, to, inner, address);
        from = to;
    }
    return units;
}

} // namespace

QStringList TooltipLines::lines(const QString& paragraph, qreal width, const Advance& advance) {
    QStringList result;
    // An empty paragraph still takes up one blank line.
    if (paragraph.isEmpty())
        return {QString()};
    qsizetype lineStart = 0;
    qsizetype lineEnd = 0;
    for (const Unit& unit : unitsOf(paragraph, width, advance)) {
        // The first unit on a line is accepted even if it is too wide, which avoids blank lines
        // and guarantees progress.
        const bool empty = lineEnd == lineStart;
        // Measured from the start of the line as one run, not as a sum of unit widths, so the
        // spaces between units count and those at the end don't.
        const bool fits = advance(trimmedEnd(QStringView(paragraph).mid(lineStart, unit.end - lineStart))) <= width;
        if (!empty && (unit.newLine || !fits)) {
            result.append(trimmedEnd(QStringView(paragraph).mid(lineStart, lineEnd - lineStart)).toString());
            lineStart = unit.start;
        }
        lineEnd = unit.end;
    }
    // The loop emits a line only when the next one starts, so the last line is added here.
    result.append(trimmedEnd(QStringView(paragraph).mid(lineStart, lineEnd - lineStart)).toString());
    return result;
}

// The result can exceed width when a piece could not be broken.
qreal TooltipLines::widestLine(const QString& paragraph, qreal width, const Advance& advance) {
    qreal widest = 0;
    for (const QString& line : lines(paragraph, width, advance))
        widest = std::max(widest, advance(line));
    return widest;
}

} // namespace vontel::kit

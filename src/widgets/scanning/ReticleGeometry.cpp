/*
 * Splits a text into numbered words and works out, without keeping any state, how they wrap and
 * what outline the mark around one of them has. flowSizeThatFits measures the block a line needs
 * and flowPlace then sets the words inside such a block, so both have to wrap by the same rule and
 * spacing. markRect widens a word's frame, and cornerLength and brackets turn the result into the
 * shape to paint.
 */
#include "widgets/scanning/ReticleGeometry.h"

#include <limits>

namespace vontel::widgets::ReticleGeometry {

QList<QList<Word>> parsedLines(const QString& text) {
    QList<QList<Word>> lines;
    // Not reset at the end of a line: "a b", an empty line and "c" give the ids 0, 1 and 2, so ids
    // run from 0 to totalWordCount − 1.
    int next = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QList<Word> words;
        for (const QString& piece : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words.append({next++, piece});
        lines.append(words);
    }
    return lines;
}

int totalWordCount(const QList<QList<Word>>& lines) {
    int count = 0;
    for (const QList<Word>& line : lines)
        count += int(line.size());
    return count;
}

QSizeF flowSizeThatFits(std::optional<qreal> width, const QList<QSizeF>& words) {
    if (words.isEmpty())
        return {0, 0};
    const qreal available = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal rowHeight = 0;
    qreal y = 0;
    qreal widest = 0;
    for (const QSizeF& word : words) {
        // x > 0 keeps a word that is too wide from leaving an empty row above itself. At width 50,
        // words 30, 30 and 10 wide and 10 high make rows 30 and 44 wide, so the size is 44 × 24.
        if (x > 0 && x + word.width() > available) {
            // x already includes the gap after the row's last word, which is no part of the row's
            // width.
            widest = std::max(widest, x - kWordSpacing);
            y += rowHeight + kRunSpacing;
            x = word.width() + kWordSpacing;
            rowHeight = word.height();
        } else {
            x += word.width() + kWordSpacing;
            rowHeight = std::max(rowHeight, word.height());
        }
    }
    return {std::min(std::max(widest, x - kWordSpacing), available), y + rowHeight};
}

QList<QPointF> flowPlace(const QRectF& bounds, const QList<QSizeF>& words) {
    QList<QPointF> origins;
    origins.reserve(words.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const QSizeF& word : words) {
        if (x + word.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + kRunSpacing;
            rowHeight = 0;
        }
        origins.append(QPointF(x, y));
        x += word.width() + kWordSpacing;
        rowHeight = std::max(rowHeight, word.height());
    }
    return origins;
}

QRectF markRect(const QRectF& word) {
    return word.adjusted(-kMarkHorizontalOverhang, -kMarkVerticalOverhang, kMarkHorizontalOverhang,
                         kMarkVerticalOverhang);
}

// Heights of 8, 12 and 20 give 3, 3.84 and 5.
qreal cornerLength(const QRectF& mark) {
    return std::clamp(kCornerFraction * mark.height(), kMinCornerLength, kMaxCornerLength);
}

QPainterPath brackets(const QRectF& rect, qreal c) {
    const qreal x = rect.left();
    const qreal y = rect.top();
    const qreal w = rect.width();
    const qreal h = rect.height();
    QPainterPath path;
    path.moveTo(x, y + c);
    path.lineTo(x, y);
    path.lineTo(x + c, y);
    path.moveTo(x + w - c, y);
    path.lineTo(x + w, y);
    path.lineTo(x + w, y + c);
    path.moveTo(x, y + h - c);
    path.lineTo(x, y + h);
    path.lineTo(x + c, y + h);
    path.moveTo(x + w, y + h - c);
    path.lineTo(x + w, y + h);
    path.lineTo(x + w - c, y + h);
    return path;
}

} // namespace vontel::widgets::ReticleGeometry

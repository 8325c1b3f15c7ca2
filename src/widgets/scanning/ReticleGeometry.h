#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The geometry of the scanning animation, kept apart from the widget so it reads without one:
// the words of a text by line, how a line's words wrap into rows, and the reticle's shape.
namespace vontel::widgets::ReticleGeometry {

inline constexpr qreal kLineSpacing = 6;
inline constexpr qreal kEmptyLineHeight = 8;
inline constexpr qreal kWordSpacing = 4;
inline constexpr qreal kRunSpacing = 4;
// The mark overhangs its word by 3 points left and right and 1 above and below.
inline constexpr qreal kMarkHorizontalOverhang = 3;
inline constexpr qreal kMarkVerticalOverhang = 1;
inline constexpr qreal kCornerFraction = 0.32;
inline constexpr qreal kMinCornerLength = 3;
inline constexpr qreal kMaxCornerLength = 5;
inline constexpr qreal kBracketLineWidth = 1.3;
inline constexpr qreal kDotDiameter = 3.5;

struct Word {
    // Running number over the whole text, in reading order.
    int id = 0;
    QString text;

    bool operator==(const Word&) const = default;
};

// Lines at every line feed (empty ones kept), words at every space (runs of spaces make no empty
// words; tabs and other white space do not separate).
QList<QList<Word>> parsedLines(const QString& text);
int totalWordCount(const QList<QList<Word>>& lines);

// One line's words wrapped into rows `spacing` apart, rows `runSpacing` apart.
QSizeF flowSizeThatFits(std::optional<qreal> width, const QList<QSizeF>& words);
// Top-left corners of the words inside `bounds`; a word wider than the line has a row of its own.
QList<QPointF> flowPlace(const QRectF& bounds, const QList<QSizeF>& words);

// The mark around a word's frame.
QRectF markRect(const QRectF& word);
qreal cornerLength(const QRectF& mark);
// The four corner brackets of a rectangle, each an open two-segment polyline.
QPainterPath brackets(const QRectF& rect, qreal cornerLength);

} // namespace vontel::widgets::ReticleGeometry

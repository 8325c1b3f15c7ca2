#pragma once

// Drawing helpers shared by the displays.

#include <QGlyphRun>
#include <QPainter>

namespace vontel::math {

// Draws a glyph run in a colour. The pen is changed, and put back, only when it has another
// colour: a formula drawn in one colour into a painter already set to it changes no pen at all.
inline void drawGlyphRunInColor(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color) {
    const QPen& pen = painter.pen();
    if (pen.brush().style() == Qt::SolidPattern && pen.color() == color) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    const QPen previous = pen;
    painter.setPen(color);
    painter.drawGlyphRun(origin, run);
    painter.setPen(previous);
}

} // namespace vontel::math

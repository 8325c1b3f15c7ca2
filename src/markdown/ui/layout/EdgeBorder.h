#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

namespace vontel::markdown {

// Bands of one thickness along chosen edges of a rectangle, inside it; a table draws its cell
// separators with them, filled with the colour the caller picks.
struct EdgeBorder {
    enum class Edge { top, leading, bottom, trailing };

    qreal width = 1;
    QList<Edge> edges;

    // One rectangle per listed edge, in the listed order.
    QList<QRectF> bands(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;
};

}  // namespace vontel::markdown

/*
 * Turns a list of edges into thin rectangles lying inside a given rectangle, and joins them into
 * one path for filling.
 */
#include "markdown/ui/layout/EdgeBorder.h"

namespace vontel::markdown {

QList<QRectF> EdgeBorder::bands(const QRectF& rect) const {
    QList<QRectF> result;
    for (Edge edge : edges) {
        switch (edge) {
        case Edge::top:
            result.append(QRectF(rect.left(), rect.top(), rect.width(), width));
            break;
        case Edge::leading:
            // Leading is the left side and trailing the right, whatever the layout direction.
            result.append(QRectF(rect.left(), rect.top(), width, rect.height()));
            break;
        case Edge::bottom:
            // Measured back from the lower edge: for a top of 0, height 40 and width 1, the band
            // starts at 39.
            result.append(QRectF(rect.left(), rect.bottom() - width, rect.width(), width));
            break;
        case Edge::trailing:
            result.append(QRectF(rect.right() - width, rect.top(), width, rect.height()));
            break;
        }
    }
    return result;
}

QPainterPath EdgeBorder::path(const QRectF& rect) const {
    QPainterPath result;
    for (const QRectF& band : bands(rect))
        result.addRect(band);
    return result;
}

}  // namespace vontel::markdown

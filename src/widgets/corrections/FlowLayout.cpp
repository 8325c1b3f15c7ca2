#include "widgets/corrections/FlowLayout.h"

#include <limits>

namespace vontel::widgets {

QSizeF FlowLayout::sizeThatFits(std::optional<qreal> width, const QList<Measure>& children) const {
    const qreal available = width.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const Measure& measure : children) {
        const QSizeF size = measure(width);
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + vSpacing;
            widest = std::max(widest, x);
            x = 0;
            rowHeight = 0;
        }
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
        widest = std::max(widest, x);
    }
    return {widest, y + rowHeight};
}

QList<FlowLayout::Placement> FlowLayout::placeSubviews(const QRectF& bounds, const QList<Measure>& children) const {
    const qreal available = bounds.width();
    struct Item {
        qsizetype index;
        QSizeF size;
    };
    QList<QList<Item>> rows(1);
    qreal x = 0;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QSizeF size = children[i](available);
        if (x > 0 && x + size.width() > available) {
            rows.append(QList<Item>());
            x = 0;
        }
        rows.last().append({i, size});
        x += size.width();
    }

    QList<Placement> placements(children.size());
    qreal y = bounds.top();
    for (const QList<Item>& row : rows) {
        qreal rowHeight = 0;
        for (const Item& item : row)
            rowHeight = std::max(rowHeight, item.size.height());
        qreal left = bounds.left();
        for (const Item& item : row) {
            const qreal proposed = available - (left - bounds.left());
            placements[item.index] = {QPointF(left, y + (rowHeight - item.size.height()) * 0.5), proposed,
                                      children[item.index](proposed)};
            left += item.size.width();
        }
        y += rowHeight + vSpacing;
    }
    return placements;
}

} // namespace vontel::widgets

/*
 * Breaks a list of measured children into rows and gives each child its place. Both public methods
 * measure the children and hand the sizes to formRows(), the one place where row breaks are
 * decided, so a height from sizeThatFits() matches the rows of placeSubviews() when width,
 * children and joins are the same. Nothing is stored between calls, so callers pass the same
 * arguments to both.
 */
#include "widgets/corrections/FlowLayout.h"

#include <limits>

namespace vontel::widgets {

namespace {

struct Item {
    qsizetype index;
    QSizeF size;
};

// Fills rows greedily from left to right. It starts with one empty row, so without children the
// result is that empty row and no size.
QList<QList<Item>> formRows(qreal available, const QList<QSizeF>& sizes, const QList<FlowLayout::Join>& joins) {
    using Join = FlowLayout::Join;
    const auto joinOf = [&](qsizetype i) { return i < joins.size() ? joins[i] : Join::free; };
    QList<QList<Item>> rows(1);
    qreal x = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const Join join = joinOf(i);
        if (join == Join::free) {
            // The child and those joined to it move to a new row together.
            qreal run = sizes[i].width();
            for (qsizetype j = i + 1; j < sizes.size() && joinOf(j) != Join::free; ++j)
                run += sizes[j].width();
            // With 100 available and 60 used, a free child of 30 with a kept one of 20 needs 110,
            // so both move down. A run of 80 + 50 would not fit a row of its own either; it is
            // left to the check below, which breaks before the 50.
            if (x > 0 && x + run > available && run <= available) {
                rows.append(QList<Item>());
                x = 0;
            }
        }
        // Judges the child by itself. x > 0 keeps an oversized child from leaving an empty row
        // above it, and a hanging child is let past the end.
        if (x > 0 && x + sizes[i].width() > available && join != Join::hang) {
            rows.append(QList<Item>());
            x = 0;
        }
        rows.last().append({i, sizes[i]});
        x += sizes[i].width();
    }
    return rows;
}

} // namespace

QSizeF FlowLayout::sizeThatFits(std::optional<qreal> width, const QList<Measure>& children,
                                const QList<Join>& joins) const {
    // An infinite width means no child ever overflows, which keeps them on one row.
    const qreal available = width.value_or(std::numeric_limits<qreal>::infinity());
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const Measure& measure : children)
        sizes.append(measure(width));
    qreal y = 0;
    qreal widest = 0;
    const QList<QList<Item>> rows = formRows(available, sizes, joins);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        qreal x = 0;
        qreal rowHeight = 0;
        for (const Item& item : rows[r]) {
            x += item.size.width();
            rowHeight = std::max(rowHeight, item.size.height());
        }
        widest = std::max(widest, x);
        // Spacing goes between rows only: two rows of 16 with a spacing of 4 give 36.
        y += rowHeight + (r + 1 < rows.size() ? vSpacing : 0);
    }
    return {widest, y};
}

QList<FlowLayout::Placement> FlowLayout::placeSubviews(const QRectF& bounds, const QList<Measure>& children,
                                                       const QList<Join>& joins) const {
    const qreal available = bounds.width();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const Measure& measure : children)
        sizes.append(measure(available));

    QList<Placement> placements(children.size());
    qreal y = bounds.top();
    for (const QList<Item>& row : formRows(available, sizes, joins)) {
        qreal rowHeight = 0;
        for (const Item& item : row)
            rowHeight = std::max(rowHeight, item.size.height());
        qreal left = bounds.left();
        for (const Item& item : row) {
            // A hanging child past the row's end is measured at its own width.
            const qreal proposed = std::max(available - (left - bounds.left()), item.size.width());
            // Stored by the child's own index, so the result is in the order of `children`. A
            // child 16 high in a row of 20 is set 2 lower to be centred.
            placements[item.index] = {QPointF(left, y + (rowHeight - item.size.height()) * 0.5), proposed,
                                      children[item.index](proposed)};
            left += item.size.width();
        }
        y += rowHeight + vSpacing;
    }
    return placements;
}

} // namespace vontel::widgets

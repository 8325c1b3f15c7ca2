#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace vontel::widgets {

// Lays children out left to right and wraps them into rows like words in a paragraph. There is no
// gap between children (a word token brings its own trailing space); rows stand vSpacing apart
// and children sit centred in their row's height. A row breaks only once it holds something, so a
// child wider than the width has a row of its own and is measured with the whole width. A value
// that keeps nothing between passes.
struct FlowLayout {
    // A child's size when offered a width (none: its ideal size).
    using Measure = std::function<QSizeF(std::optional<qreal> width)>;

    struct Placement {
        QPointF origin;
        // What is left of its row where the child stands; it is measured with that.
        qreal proposedWidth = 0;
        QSizeF size;
    };

    qreal vSpacing = 0;

    // The size the rows need; without a width everything stays on one row. No children: (0, 0).
    QSizeF sizeThatFits(std::optional<qreal> width, const QList<Measure>& children) const;
    QList<Placement> placeSubviews(const QRectF& bounds, const QList<Measure>& children) const;
};

} // namespace vontel::widgets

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

    // How a child stands to the one before it.
    enum class Join {
        // A row may break before it.
        free,
        // It goes to the next row with the child before it, when the two fit a row together; else
        // the row breaks before it as before a free child (a word cut by a chip).
        keep,
        // It never starts a row: it goes with the child before it, or, where the two do not fit a
        // row together, stays past the row's end (a space or a comma after a chip).
        hang,
    };

    qreal vSpacing = 0;

    // The size the rows need; without a width everything stays on one row. No children: (0, 0).
    // `joins` holds a Join per child; a child without one is free.
    QSizeF sizeThatFits(std::optional<qreal> width, const QList<Measure>& children,
                        const QList<Join>& joins = {}) const;
    QList<Placement> placeSubviews(const QRectF& bounds, const QList<Measure>& children,
                                   const QList<Join>& joins = {}) const;
};

} // namespace vontel::widgets

#pragma once

// Small helpers the engine needs from the toolkit: the colour of \color and \colorbox, a view's
// background colour, and a path's line segment.

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <optional>

class QWidget;

namespace vontel::math {

// "#rgb" or "#rrggbb" (more digits shift the channels: the lower 24 bits count); none without "#".
std::optional<QColor> colorFromHexString(const QString& string);

// The widget's own background fill, transparent when it paints none.
QColor backgroundColor(const QWidget& view);
void setBackgroundColor(QWidget& view, const QColor& color);

inline void addLineToPoint(QPainterPath& path, const QPointF& point) {
    path.lineTo(point);
}

} // namespace vontel::math

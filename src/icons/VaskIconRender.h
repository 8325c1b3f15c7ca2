#pragma once

#include "icons/VaskIcon.h"
#include "icons/VaskIconImage.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

namespace vontel::icons {

// The layers drawn for a weight: its own, else the outline's, else none.
std::vector<VaskIconLayer> resolvedLayers(VaskIcon icon, VaskIconWeight weight);

// The paths of the stroked layers of resolvedLayers(weight), unscaled, in grid units.
VaskIconPath path(VaskIcon icon, VaskIconWeight weight);

// pointSize × pointSize points. Line width: strokeWidth in points when given, else
// pointSize / 24 × 1.25. A template image exactly when no tint is given and no layer has a colour of
// its own. A missing description becomes the raw value; an empty one stays empty.
VaskIconImage nsImage(VaskIcon icon, double pointSize, VaskIconWeight weight, std::optional<double> strokeWidth,
                      std::optional<QColor> tint, std::optional<QString> accessibilityDescription);

// nsImage with no tint and no description.
VaskIconImage platformImage(VaskIcon icon, double pointSize, VaskIconWeight weight,
                            std::optional<double> strokeWidth);

// platformImage as a QIcon, the form widgets take.
QIcon image(VaskIcon icon, double pointSize, VaskIconWeight weight, std::optional<double> strokeWidth);

// The line width of a drawing of `size` points.
double lineWidthFor(double size, std::optional<double> strokeWidth);

} // namespace vontel::icons

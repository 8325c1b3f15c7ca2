#pragma once

// The icon set: 132 vector icons drawn as layered paths on a 24-unit grid, with their weights,
// system-symbol names and layers. The catalogue is constant data generated at build time from
// resources/icons/drawings.txt. This library depends on Qt only.

#include "icons/VaskIconCases.h"
#include "icons/VaskIconLayer.h"
#include "icons/VaskIconWeight.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vontel::icons {

inline constexpr double kGridSize = 24.0;
// Stroke width on the grid; at a rendered size s the default line width is s / 24 × 1.25.
inline constexpr double kDefaultStrokeWidth = 1.25;

// Kebab-case form of the case name ("checklist-search", "arrow-up-right-2").
QString rawValue(VaskIcon icon);
// The icon whose raw value equals `raw` exactly, or none.
std::optional<VaskIcon> vaskIconFromRawValue(QStringView raw);
size_t qHash(VaskIcon icon, size_t seed = 0);

// The weights the icon defines, outline first.
std::vector<VaskIconWeight> weights(VaskIcon icon);
// The name of a comparable system symbol, where there is one.
std::optional<QString> sfSymbol(VaskIcon icon);
// New layer values for that weight in drawing order, or none when the icon does not define it.
std::optional<std::vector<VaskIconLayer>> layers(VaskIcon icon, VaskIconWeight weight);

} // namespace vontel::icons

#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include <cstdint>
#include <vector>

namespace vontel::icons {

// Opaque sRGB colour of a 0xRRGGBB value; the top 8 bits are ignored.
QColor colorFromRGB(std::uint32_t rgb);

// A linear gradient in grid coordinates; colors and locations are paired by index.
struct VaskIconGradient {
    QPointF start;
    QPointF end;
    std::vector<std::uint32_t> colors;
    std::vector<double> locations;

    QList<QColor> platformColors() const;
};

} // namespace vontel::icons

/*
 * Unpacks 0xRRGGBB integers into Qt colours, keeping their order so they still match the
 * locations: 0xFF8000 gives 255, 128, 0.
 */
#include "icons/VaskIconGradient.h"

namespace vontel::icons {

QColor colorFromRGB(std::uint32_t rgb) {
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QList<QColor> VaskIconGradient::platformColors() const {
    QList<QColor> out;
    out.reserve(static_cast<qsizetype>(colors.size()));
    for (std::uint32_t c : colors)
        out.append(colorFromRGB(c));
    return out;
}

} // namespace vontel::icons

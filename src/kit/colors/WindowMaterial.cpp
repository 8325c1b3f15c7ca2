/*
 * Holds one nearly opaque grey for each appearance and composites a fill over it by the
 * source-over rule.
 */
#include "kit/colors/WindowMaterial.h"

namespace vontel::kit {

namespace {

constexpr QColor kDarkMaterial{30, 30, 30, 247};
constexpr QColor kLightMaterial{236, 236, 236, 247};

} // namespace

QColor WindowMaterial::material(bool dark) { return dark ? kDarkMaterial : kLightMaterial; }

QColor WindowMaterial::behind(const QColor& fill, bool dark) {
    const QColor base = material(dark);
    const double below = base.alphaF() * (1 - fill.alphaF());
    // Never below the material's own 247 / 255, so the division in `channel` holds even for a
    // fully transparent fill, which gives back the material's colour.
    const double alpha = fill.alphaF() + below;
    const auto channel = [&](double top, double bottom) { return (top * fill.alphaF() + bottom * below) / alpha; };
    return QColor::fromRgbF(float(channel(fill.redF(), base.redF())), float(channel(fill.greenF(), base.greenF())),
                            float(channel(fill.blueF(), base.blueF())), float(alpha));
}

} // namespace vontel::kit

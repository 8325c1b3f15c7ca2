#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace vontel::kit {

// The contrast of two opaque colours as WCAG 2 measures it, from 1 (equal) to 21 (black on white).
// Small text wants 4.5, graphics 3. Header-only, so that the translation window's plugin, which
// links no kit library, can use it too.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace vontel::kit

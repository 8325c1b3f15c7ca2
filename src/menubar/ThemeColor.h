#pragma once

#include "kit/colors/AdaptiveColor.h"
#include "widgets/theme/Color.h"

namespace vontel::menubar {

// A theme token as the kit's labels take it; both follow the process-wide appearance.
inline kit::AdaptiveColor adaptive(const widgets::Color& color) {
    const auto hex = [](const QColor& c) { return kit::HexColor{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; };
    return kit::AdaptiveColor(hex(color.light()), hex(color.dark()));
}

} // namespace vontel::menubar

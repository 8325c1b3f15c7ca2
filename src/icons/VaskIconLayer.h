#pragma once

#include "icons/VaskIconGradient.h"
#include "icons/VaskIconPath.h"

#include <cstdint>
#include <optional>

namespace vontel::icons {

// One drawing layer. A fill uses the gradient, else fillRGB, else the renderer's foreground colour;
// a stroke always uses the foreground colour.
struct VaskIconLayer {
    std::optional<VaskIconGradient> gradient;
    std::optional<std::uint32_t> fillRGB;
    bool filled = false;
    bool stroked = false;
    bool evenOdd = false;
    double opacity = 1.0;
    VaskIconPath path;
};

} // namespace vontel::icons

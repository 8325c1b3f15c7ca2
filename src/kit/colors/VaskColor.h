#pragma once

#include "kit/colors/AdaptiveColor.h"

#include <array>

namespace vontel::kit {

// The kit's colours: a twelve-step sand scale (sand1 nearest the background, sand12 for primary
// text), its translucent counterpart, one blue, and the current theme of six roles. Every colour
// carries its light and dark value. Constants are built once on first read; the theme is a
// main-thread value without a lock or change notification.
class VaskColor {
public:
    static const AdaptiveColor& sand1();
    static const AdaptiveColor& sand2();
    static const AdaptiveColor& sand3();
    static const AdaptiveColor& sand4();
    static const AdaptiveColor& sand5();
    static const AdaptiveColor& sand6();
    static const AdaptiveColor& sand7();
    static const AdaptiveColor& sand8();
    static const AdaptiveColor& sand9();
    static const AdaptiveColor& sand10();
    static const AdaptiveColor& sand11();
    static const AdaptiveColor& sand12();
    static const AdaptiveColor& sandA1();
    static const AdaptiveColor& sandA2();
    static const AdaptiveColor& sandA3();
    static const AdaptiveColor& sandA4();
    static const AdaptiveColor& sandA5();
    static const AdaptiveColor& sandA6();
    static const AdaptiveColor& sandA7();
    static const AdaptiveColor& sandA8();
    static const AdaptiveColor& sandA9();
    static const AdaptiveColor& sandA10();
    static const AdaptiveColor& sandA11();
    static const AdaptiveColor& sandA12();
    static const AdaptiveColor& blueA9();

    static const std::array<AdaptiveColor, 12>& sandScale();
    static const std::array<AdaptiveColor, 12>& sandAlphaScale();

    struct Theme {
        AdaptiveColor accent;
        AdaptiveColor selection;
        AdaptiveColor hover;
        AdaptiveColor hairline;
        AdaptiveColor toggleOn;
        AdaptiveColor panelTint;

        static const Theme& sand();
        friend bool operator==(const Theme&, const Theme&) = default;
    };

    static const Theme& theme();
    static void setTheme(const Theme& theme);

    static AdaptiveColor accent() { return theme().accent; }
    static AdaptiveColor selection() { return theme().selection; }
    static AdaptiveColor hover() { return theme().hover; }
    static AdaptiveColor hairline() { return theme().hairline; }
    static AdaptiveColor toggleOn() { return theme().toggleOn; }
    static AdaptiveColor panelTint() { return theme().panelTint; }

    VaskColor() = delete;
};

} // namespace vontel::kit

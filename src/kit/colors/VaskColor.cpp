/*
 * Defines the colour constants, the two scales built from them and the one theme the whole process
 * reads. The constants and scales are function-local statics that never change once built. Only
 * the current theme can be replaced, and code that paints with its roles has to be repainted by
 * whoever calls setTheme.
 */
#include "kit/colors/VaskColor.h"

namespace vontel::kit {

// Each use defines one accessor that parses its pair on the first call. Colours can therefore
// build on each other without depending on the order in which files are initialised, and a
// malformed string stops the program only when that colour is first read.
#define VONTEL_KIT_COLOR(name, light, dark)                                                                           \
    const AdaptiveColor& VaskColor::name() {                                                                          \
        static const AdaptiveColor color = AdaptiveColor::adaptive(light, dark);                                      \
        return color;                                                                                                 \
    }

VONTEL_KIT_COLOR(sand1, "#fdfdfc", "#111110")
VONTEL_KIT_COLOR(sand2, "#f9f9f8", "#191918")
VONTEL_KIT_COLOR(sand3, "#f1f0ef", "#222221")
VONTEL_KIT_COLOR(sand4, "#e9e8e6", "#2a2a28")
VONTEL_KIT_COLOR(sand5, "#e2e1de", "#31312e")
VONTEL_KIT_COLOR(sand6, "#dad9d6", "#3b3a37")
VONTEL_KIT_COLOR(sand7, "#cfceca", "#494844")
VONTEL_KIT_COLOR(sand8, "#bcbbb5", "#62605b")
VONTEL_KIT_COLOR(sand9, "#8d8d86", "#6f6d66")
VONTEL_KIT_COLOR(sand10, "#82827c", "#7c7b74")
VONTEL_KIT_COLOR(sand11, "#63635e", "#b5b3ad")
VONTEL_KIT_COLOR(sand12, "#21201c", "#eeeeec")
VONTEL_KIT_COLOR(sandA1, "#55550003", "#00000000")
VONTEL_KIT_COLOR(sandA2, "#25250007", "#f4f4f309")
VONTEL_KIT_COLOR(sandA3, "#20100010", "#f6f6f513")
VONTEL_KIT_COLOR(sandA4, "#1f150019", "#fefef31b")
VONTEL_KIT_COLOR(sandA5, "#1f180021", "#fbfbeb23")
VONTEL_KIT_COLOR(sandA6, "#19130029", "#fffaed2d")
VONTEL_KIT_COLOR(sandA7, "#19140035", "#fffbed3c")
VONTEL_KIT_COLOR(sandA8, "#1915014a", "#fff9eb57")
VONTEL_KIT_COLOR(sandA9, "#0f0f0079", "#fffae965")
VONTEL_KIT_COLOR(sandA10, "#0c0c0083", "#fffdee73")
VONTEL_KIT_COLOR(sandA11, "#080800a1", "#fffcf4b0")
VONTEL_KIT_COLOR(sandA12, "#060500e3", "#fffffded")
VONTEL_KIT_COLOR(blueA9, "#0090ff", "#0090ff")

#undef VONTEL_KIT_COLOR

const std::array<AdaptiveColor, 12>& VaskColor::sandScale() {
    // Step n is at index n - 1: sand9 is scale[8].
    static const std::array<AdaptiveColor, 12> scale{sand1(), sand2(), sand3(), sand4(),  sand5(),  sand6(),
                                                     sand7(), sand8(), sand9(), sand10(), sand11(), sand12()};
    return scale;
}

const std::array<AdaptiveColor, 12>& VaskColor::sandAlphaScale() {
    static const std::array<AdaptiveColor, 12> scale{sandA1(), sandA2(), sandA3(), sandA4(),  sandA5(),  sandA6(),
                                                     sandA7(), sandA8(), sandA9(), sandA10(), sandA11(), sandA12()};
    return scale;
}

const VaskColor::Theme& VaskColor::Theme::sand() {
    // The first four roles copy steps of the scales. toggleOn repeats sand12's light value and
    // sand8's dark one as strings, so a change to those steps does not reach it.
    static const Theme theme{
        .accent = sand12(),
        .selection = sandA3(),
        .hover = sandA2(),
        .hairline = sandA6(),
        .toggleOn = AdaptiveColor::adaptive("#21201c", "#62605b"),
        .panelTint = AdaptiveColor::adaptive("#f6f4f0b3", "#1b1b1ab3"),
    };
    return theme;
}

namespace {

VaskColor::Theme& currentTheme() {
    // Starts as a copy, so that setTheme overwrites this value and leaves the constant behind
    // Theme::sand() as it was.
    static VaskColor::Theme theme = VaskColor::Theme::sand();
    return theme;
}

} // namespace

// A reference kept from here shows the values of a later setTheme; the role accessors such as
// accent() return copies, which do not.
const VaskColor::Theme& VaskColor::theme() { return currentTheme(); }

void VaskColor::setTheme(const Theme& theme) { currentTheme() = theme; }

} // namespace vontel::kit

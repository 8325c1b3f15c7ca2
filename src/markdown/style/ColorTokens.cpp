/*
 * Builds the renderer's colours from hex text. Each constant holds a light and a dark value,
 * `make` turns the pair into one Color, and a macro generates the accessors, which build their
 * colour at the first call and hand out copies of it. A new token needs a constant, a macro line
 * and a declaration in the header.
 */
#include "markdown/style/ColorTokens.h"

namespace vontel::markdown {

namespace {

// Every colour of the renderer, light and dark. Hex text is #RRGGBB or #AARRGGBB (alpha first).
// The foreground steps are warm greys; a higher step is a stronger contrast with the background.
struct TokenValue {
    const char* light;
    const char* dark;
};

// The same text twice, so `isDynamic()` is false for this colour.
constexpr TokenValue kStone350{"#A8A29E", "#A8A29E"};
constexpr TokenValue kAccent600{"#2563EB", "#60A5FA"};
// Black in light and white in dark, both at alpha 8C, which is 140 of 255 or about 55 percent.
constexpr TokenValue kButtonForegroundRest{"#8C000000", "#8CFFFFFF"};
constexpr TokenValue kCodeBlockBackground750{"#1F1D1B", "#171614"};
constexpr TokenValue kCodeBlockForegroundHeader{"#78716C", "#A8A29E"};
constexpr TokenValue kTableBackgroundHeader{"#0F000000", "#14FFFFFF"};
constexpr TokenValue kForegroundPrimary450{"#8C857F", "#8F8A85"};
constexpr TokenValue kForegroundPrimary750{"#292524", "#E7E5E4"};
constexpr TokenValue kForegroundPrimary800{"#1C1917", "#F5F5F4"};
constexpr TokenValue kOverlayBlack5{"#0D000000", "#1AFFFFFF"};
constexpr TokenValue kStrokeDefault250{"#1F000000", "#24FFFFFF"};
constexpr TokenValue kStrokeDefault300{"#29000000", "#2EFFFFFF"};
constexpr TokenValue kStrokeMuted300{"#D6D3D1", "#57534E"};

// Hex text that does not parse gives an invalid QColor at run time, not a compile error.
Color make(const TokenValue& value) {
    return Color::dynamic(QColor::fromString(QLatin1String(value.light)), QColor::fromString(QLatin1String(value.dark)));
}

}  // namespace

// A function-local static is initialised once even when several threads make the first call
// together, so the accessors need no lock.
#define VONTEL_COLOR_TOKEN(function, value)      \
    Color ColorTokens::function() {              \
        static const Color color = make(value);  \
        return color;                            \
    }

VONTEL_COLOR_TOKEN(stone350, kStone350)
VONTEL_COLOR_TOKEN(accent600, kAccent600)
VONTEL_COLOR_TOKEN(buttonForegroundRest, kButtonForegroundRest)
VONTEL_COLOR_TOKEN(codeBlockBackground750, kCodeBlockBackground750)
VONTEL_COLOR_TOKEN(codeBlockForegroundHeader, kCodeBlockForegroundHeader)
VONTEL_COLOR_TOKEN(tableBackgroundHeader, kTableBackgroundHeader)
VONTEL_COLOR_TOKEN(foregroundPrimary450, kForegroundPrimary450)
VONTEL_COLOR_TOKEN(foregroundPrimary750, kForegroundPrimary750)
VONTEL_COLOR_TOKEN(foregroundPrimary800, kForegroundPrimary800)
VONTEL_COLOR_TOKEN(overlayBlack5, kOverlayBlack5)
VONTEL_COLOR_TOKEN(strokeDefault250, kStrokeDefault250)
VONTEL_COLOR_TOKEN(strokeDefault300, kStrokeDefault300)
VONTEL_COLOR_TOKEN(strokeMuted300, kStrokeMuted300)

#undef VONTEL_COLOR_TOKEN

Color Color::systemBackground() {
    static const Color color = make({"#ECECEC", "#1E1E1E"});
    return color;
}

}  // namespace vontel::markdown

#pragma once

#include "widgets/theme/Color.h"
#include "widgets/theme/ShadowSpec.h"

// The panel's semantic colour tokens by family, and its card shadows. Every token is the very
// palette step it names (the same appearance-dependent colour), made once on first read.
// Main thread, like every view that paints with them.
namespace vontel::widgets::Theme {

namespace Panel {
// Clear in both appearances.
const Color& bg();
} // namespace Panel

namespace Neutral {
const Color& bgSubtle();
const Color& bgElement();
const Color& bgHover();
const Color& bgActive();
const Color& borderStrong();
// Secondary text.
const Color& textLow();
// Primary text.
const Color& textHigh();
} // namespace Neutral

namespace Green {
const Color& bgSubtle();
const Color& bgInteractive();
const Color& bgHover();
const Color& solid();
const Color& textLow();
const Color& textHigh();
} // namespace Green

namespace Red {
const Color& bgSubtle();
const Color& solid();
const Color& textLow();
const Color& textHigh();
} // namespace Red

namespace Blue {
const Color& solid();
const Color& textLow();
} // namespace Blue

namespace Amber {
// The one token of its own rather than a palette step: the analysis card's warm fill.
const Color& bgSubtle();
const Color& solid();
const Color& textLow();
} // namespace Amber

namespace Shadow {
// A new list on each call; layer 1 is the hairline outline, the innermost shadow.
ShadowLayers cardLight();
ShadowLayers cardDark();
} // namespace Shadow

} // namespace vontel::widgets::Theme

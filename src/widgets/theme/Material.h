#pragma once

#include "widgets/theme/Color.h"

// Painted stand-ins for the platform's materials (the popover material and the glass of the
// toolbar controls): only a compositor could blur what lies beneath a window, so these are
// translucent fills with a hairline, light and dark like every other colour here.
namespace vontel::widgets::Material {

// The hover popover's bubble and its outline.
const Color& popover();
const Color& popoverBorder();
// The translucent capsule behind the tool selector and the provider picker, and its 0.5-point
// outline (white at 0.12 in both appearances).
const Color& glass();
const Color& glassBorder();

} // namespace vontel::widgets::Material

#pragma once

#include <QFont>

namespace vontel::markdown {

// The font with the installed Noto Sans CJK (Simplified, then Traditional Chinese) after its own
// family, so Chinese takes Chinese glyph forms instead of the Japanese ones that fontconfig's
// fallback picks first. Latin text keeps the font's own family.
QFont withCjkFallback(QFont font);

}  // namespace vontel::markdown

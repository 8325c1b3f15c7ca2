#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

inline const QString kMTInvalidStyleException = QStringLiteral("Invalid style");

// A Number or Variable nucleus in its font style: each UTF-16 unit mapped on its own to the
// Mathematical Alphanumeric Symbols (or the Letterlike Symbols where that block has a hole).
// Surrogate units pass through unchanged. A style outside 0-9 raises "Invalid style".
QString mtConvertToStyle(const QString& nucleus, MTFontStyle style);

} // namespace vontel::math

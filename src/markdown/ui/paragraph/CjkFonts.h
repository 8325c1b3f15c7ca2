#pragma once

#include <QFont>

namespace vontel::markdown {

// The font with the installed Noto Sans CJK faces after its own family, in the order the interface
// language asks for (CjkFaces). Latin text keeps the font's own family.
QFont withCjkFallback(QFont font);

}  // namespace vontel::markdown

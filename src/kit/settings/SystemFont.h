#pragma once

#include <QFont>

namespace vontel::kit {

// The application's font at a size in points of the Parts, which are our logical pixels.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The monospaced system font at that size.
QFont monospacedSystemFont(qreal size, QFont::Weight weight = QFont::Normal);

} // namespace vontel::kit

#pragma once

// Readable GoogleTest failure output for the screen geometry types.
#include "platform/ScreenGeometry.h"

#include <ostream>

namespace vontel::platform {
inline void PrintTo(const BottomLeftRect& rect, std::ostream* out) { *out << describe(rect).toStdString(); }
inline void PrintTo(const BottomLeftPoint& point, std::ostream* out) { *out << describe(point).toStdString(); }
} // namespace vontel::platform

#pragma once

#include <QPainterPath>

#include <optional>

class QWindow;

namespace vontel::platform {

// Where a window takes pointer input: only inside `outline` (window coordinates in points), or
// everywhere when there is none; presses elsewhere go to what lies beneath. The window's pixels are
// left alone. Does nothing where the window system keeps no such shape or the window has no
// native window yet. Main thread.
void setInputShape(QWindow& window, const std::optional<QPainterPath>& outline);

} // namespace vontel::platform

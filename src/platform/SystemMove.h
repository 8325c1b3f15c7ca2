#pragma once

class QWindow;

namespace vontel::platform {

// Ends a move of `window` that the window manager was asked to make with the pointer (Qt's
// startSystemMove) but that has not seen the button's release: a release that reached the window
// before the manager took the pointer would otherwise leave the window following the pointer with
// no button down. Harmless when no such move runs. Does nothing where the window system has no
// such request or the window no native window. Main thread.
void cancelSystemMove(QWindow& window);

} // namespace vontel::platform

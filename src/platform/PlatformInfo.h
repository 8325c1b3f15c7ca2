#pragma once

namespace vontel::platform {

// Whether this process talks to an X11 server (not Wayland, not Qt's offscreen platform).
// Decides between the real X11 backends and the null ones; valid once QGuiApplication exists.
bool hasX11Display();

} // namespace vontel::platform

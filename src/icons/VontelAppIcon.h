#pragma once

#include <QIcon>
#include <QImage>

#include <array>

namespace vontel::icons {

// The application's own icon: the translate drawing in white on a rounded tile with the icon set's
// violet-to-pink gradient. Shown by the desktop's launcher (rendered at build time into the
// standard sizes) and used as the window icon of the run.
QImage vontelAppIcon(int pixels);

// The sizes of the hicolor icon theme that desktops look up.
inline constexpr std::array kVontelAppIconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

// Every theme size, rendered once: the window icon of the run.
QIcon vontelAppIconSet();

} // namespace vontel::icons

#pragma once

#include <QIcon>
#include <QImage>

#include <array>

namespace vontel::icons {

// The application's own icon: the translate drawing in white on a rounded tile with the icon set's
// violet-to-pink gradient. Shown by the desktop's launcher (rendered at build time into the
// standard sizes) and used as the window icon of the run.
QImage vontelAppIcon(int pixels);
// The tile's margin and corner radius, as shares of the icon's side and of the tile's.
inline constexpr double kVontelAppIconMarginShare = 1.0 / 16;
inline constexpr double kVontelAppIconCornerShare = 0.22;

// The sizes of the hicolor icon theme that desktops look up.
inline constexpr std::array kVontelAppIconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

// The sizes of the window icon of the run. Qt sends every size with each window it creates, so the
// large theme sizes would put megabytes on the X connection before each panel shows; desktops that
// want a large icon find the installed theme icon through the desktop file name instead.
inline constexpr std::array kVontelWindowIconSizes{16, 22, 24, 32, 48, 64};

// The window icon of the run, rendered once in the window icon sizes.
QIcon vontelAppIconSet();

} // namespace vontel::icons

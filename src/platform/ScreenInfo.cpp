/*
 * Maps a rectangle from device pixels to points when screens have different scales. The two
 * opposite corners are mapped separately, each through the screen that holds it or the nearest
 * one, and the result is spanned between them. A rectangle crossing two screens therefore gets its
 * size from both scales.
 */
#include "ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vontel::platform {

namespace {

// Only the size is scaled, not the origin: a screen at x 1920, 1920 wide with scale 2, covers
// device x 1920 to 5760.
DeviceRect deviceFrame(const Screen& screen, double primaryHeight) {
    const TopLeftRect frame = toTopLeft(screen.frame, primaryHeight);
    return {frame.x, frame.y, frame.width * screen.scale, frame.height * screen.scale};
}

// Zero inside the frame; far edges count as inside for a far corner.
double distance(DevicePoint p, const DeviceRect& frame) {
    const double dx = std::max({frame.x - p.x, 0.0, p.x - (frame.x + frame.width)});
    const double dy = std::max({frame.y - p.y, 0.0, p.y - (frame.y + frame.height)});
    return std::hypot(dx, dy);
}

bool holds(const DeviceRect& frame, DevicePoint p, bool farCorner) {
    const double right = frame.x + frame.width;
    const double bottom = frame.y + frame.height;
    // A far corner at x 1920 belongs to the screen covering 0 to 1920, not to the one starting
    // there.
    if (farCorner)
        return p.x > frame.x && p.x <= right && p.y > frame.y && p.y <= bottom;
    return p.x >= frame.x && p.x < right && p.y >= frame.y && p.y < bottom;
}

BottomLeftPoint fromDevice(DevicePoint p, const std::vector<Screen>& screens, bool farCorner) {
    const double primaryHeight = screens.front().frame.height;
    const Screen* chosen = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens) {
        const DeviceRect frame = deviceFrame(screen, primaryHeight);
        if (holds(frame, p, farCorner)) {
            chosen = &screen;
            break;
        }
        // The strict comparison keeps the earlier screen when two are equally near.
        if (const double d = distance(p, frame); d < nearest) {
            nearest = d;
            chosen = &screen;
        }
    }
    const DeviceRect frame = deviceFrame(*chosen, primaryHeight);
    const double scale = chosen->scale > 0 ? chosen->scale : 1;
    // With scale 2 and a frame at x 1920, device x 2120 gives 1920 + 200 / 2 = 2020. y is measured
    // down from the screen's top edge, which is maxY() in points.
    return {chosen->frame.x + (p.x - frame.x) / scale, chosen->frame.maxY() - (p.y - frame.y) / scale};
}

} // namespace

BottomLeftRect fromDevice(const DeviceRect& rect, const std::vector<Screen>& screens) {
    const BottomLeftPoint topLeft = fromDevice(DevicePoint{rect.x, rect.y}, screens, false);
    const BottomLeftPoint bottomRight = fromDevice(DevicePoint{rect.x + rect.width, rect.y + rect.height}, screens, true);
    return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
}

} // namespace vontel::platform

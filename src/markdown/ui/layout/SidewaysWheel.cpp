#include "markdown/ui/layout/SidewaysWheel.h"

#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace vontel::markdown {

namespace {

// One notch of a wheel (120 units of angle) moves the content by 30 pixels.
constexpr int kAngleUnitsPerPixel = 4;

}  // namespace

std::optional<int> sidewaysOffset(const QWheelEvent& event, int offset, int limit) {
    if (limit <= 0)
        return std::nullopt;
    // A touchpad says how far it moved in pixels; a wheel only how much it turned.
    const QPoint pixels = event.pixelDelta();
    const QPoint delta = pixels.isNull() ? event.angleDelta() : pixels;
    // A touchpad's swipe is never quite straight: its larger part says which way it goes.
    int along = 0;
    if (std::abs(delta.x()) > std::abs(delta.y()))
        along = delta.x();
    else if (event.modifiers() & Qt::ShiftModifier)
        along = delta.y();
    if (along == 0)
        return std::nullopt;
    int step = pixels.isNull() ? along / kAngleUnitsPerPixel : along;
    // The finest turn of a high-resolution wheel still moves a pixel.
    if (step == 0)
        step = along > 0 ? 1 : -1;
    return std::clamp(offset - step, 0, limit);
}

}  // namespace vontel::markdown

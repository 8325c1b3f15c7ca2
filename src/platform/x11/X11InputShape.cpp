/*
 * Limits the part of a window that takes pointer input to an outline, or lifts the limit, by
 * sending X Shape requests over Qt's own connection. Does nothing off xcb or before the window has
 * a platform handle.
 */
#include "platform/InputShape.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <QWindow>

#include <xcb/shape.h>

#include <vector>

namespace vontel::platform {

void setInputShape(QWindow& window, const std::optional<QPainterPath>& outline) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    if (!outline) {
        // A mask of none removes the input shape, so the whole window takes input again.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
        xcb_flush(connection);
        return;
    }
    // The X window is measured in device pixels.
    const qreal scale = window.devicePixelRatio();
    // Scaling comes before flattening, so curves are cut at device resolution: at a ratio of 2, a
    // 10 by 10 square covers 20 by 20 pixels.
    const QRegion region(QTransform::fromScale(scale, scale).map(*outline).toFillPolygon().toPolygon());
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        rectangles.push_back(
            {int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    }
    // An empty outline sends no rectangles and leaves the window without input, the opposite of no
    // outline.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

} // namespace vontel::platform

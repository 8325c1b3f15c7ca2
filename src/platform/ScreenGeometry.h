#pragma once

#include <QString>

namespace vontel::platform {

// Several conventions meet here, so each has its own types and nothing converts implicitly.
// Bottom-left: origin at the bottom-left corner of the primary screen, y growing upwards. The capture,
// anchor and placement logic computes in it. Top-left: origin at the top-left corner of the X11 root
// window, y growing downwards; Qt reports in it. Both are in Qt's device-independent pixels, whose size
// each screen sets with its own scale.
// Device: the top-left convention in the display's own pixels, as X11 reports. Application: as another
// application reports on the accessibility bus, in its own pixels: device pixels divided by the scale it
// runs at, which is 1 unless it was started scaled (GDK_SCALE=2).

struct BottomLeftPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const BottomLeftPoint&, const BottomLeftPoint&) = default;
};

struct BottomLeftRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    // Half-open on the far edges, so two rectangles that share an edge never both contain a point.
    bool contains(BottomLeftPoint p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    // True only when the overlap has an area; touching edges do not count.
    bool intersects(const BottomLeftRect& other) const {
        return x < other.maxX() && other.x < maxX() && y < other.maxY() && other.y < maxY();
    }
    // The smallest rectangle holding both.
    BottomLeftRect united(const BottomLeftRect& other) const;
    friend bool operator==(const BottomLeftRect&, const BottomLeftRect&) = default;
};

struct TopLeftPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const TopLeftPoint&, const TopLeftPoint&) = default;
};

struct TopLeftRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const TopLeftRect&, const TopLeftRect&) = default;
};

struct DevicePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

struct DeviceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

struct ApplicationRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const ApplicationRect&, const ApplicationRect&) = default;
};

// primaryHeight is the height of the primary screen, which the root window's top edge shares.
BottomLeftRect toBottomLeft(const TopLeftRect& rect, double primaryHeight);
BottomLeftPoint toBottomLeft(TopLeftPoint point, double primaryHeight);
TopLeftRect toTopLeft(const BottomLeftRect& rect, double primaryHeight);
TopLeftPoint toTopLeft(BottomLeftPoint point, double primaryHeight);

// "(x, y, width, height)" and "(x, y)", every number with a decimal point, as the log writes them.
QString describe(const BottomLeftRect& rect);
QString describe(BottomLeftPoint point);

} // namespace vontel::platform

#pragma once

#include <QColor>

namespace vontel::kit {

// What stands behind a window's translucent surface (the panel, the correction popover): the
// material a blur would make, painted. We ask no compositor to blur what lies beneath a window,
// so the material lets almost nothing through; a black-on-white document behind a surface on it
// shows at about 1.03:1, below what anyone could read.
class WindowMaterial {
public:
    static QColor material(bool dark);
    // `fill` laid over the material: what a translucent surface paints, in one colour.
    static QColor behind(const QColor& fill, bool dark);

    WindowMaterial() = delete;
};

} // namespace vontel::kit

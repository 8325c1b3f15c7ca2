/*
 * Supplies the translucent fills and hairlines of the popover and glass surfaces as light and dark
 * pairs, each built on the first call and then returned by reference to the same static object.
 */
#include "widgets/theme/Material.h"

namespace vontel::widgets::Material {

const Color& popover() {
    static const Color color(QColor(252, 252, 251, 246), QColor(40, 40, 38, 246));
    return color;
}

const Color& popoverBorder() {
    static const Color color(QColor(0, 0, 0, 26), QColor(255, 255, 255, 31));
    return color;
}

const Color& glass() {
    static const Color color(QColor(255, 255, 255, 153), QColor(255, 255, 255, 18));
    return color;
}

const Color& glassBorder() {
    static const Color color(QColor(255, 255, 255, 31), QColor(255, 255, 255, 31));
    return color;
}

} // namespace vontel::widgets::Material

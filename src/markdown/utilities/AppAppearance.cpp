/*
 * Keeps one light-or-dark value for the whole process and works out such a value from a palette.
 */
#include "markdown/utilities/AppAppearance.h"

#include "markdown/utilities/WithLock.h"

#include <QPalette>

namespace vontel::markdown {

namespace {

WithLock<AppAppearance>& holder() {
    // Built on the first call, so it is ready however early that call comes.
    static WithLock<AppAppearance> value(AppAppearance::dark);
    return value;
}

}  // namespace

AppAppearance AppAppearanceValue::current() {
    return holder().get();
}

void AppAppearanceValue::update(AppAppearance appearance) {
    holder().set(appearance);
}

void AppAppearanceValue::update(const QPalette& palette) {
    update(appearanceOf(palette));
}

AppAppearance AppAppearanceValue::appearanceOf(const QPalette& palette) {
    // The comparison is strict, so equal lightness gives light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? AppAppearance::dark
               : AppAppearance::light;
}

}  // namespace vontel::markdown

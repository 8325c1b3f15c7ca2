/*
 * Parses a light and a dark hex string into one colour and picks between them on reading; qFatal
 * ends the program before an empty optional could be dereferenced.
 */
#include "kit/colors/AdaptiveColor.h"

#include <QtGlobal>

namespace vontel::kit {

AdaptiveColor AdaptiveColor::adaptive(const char* light, const char* dark) {
    const auto l = HexColor::parse(QString::fromLatin1(light));
    const auto d = HexColor::parse(QString::fromLatin1(dark));
    if (!l || !d)
        qFatal("AdaptiveColor: malformed colour constant %s / %s", light, dark);
    return AdaptiveColor(*l, *d);
}

QColor AdaptiveColor::resolve(platform::Appearance appearance) const {
    return (appearance == platform::Appearance::dark ? m_dark : m_light).toColor();
}

} // namespace vontel::kit

#pragma once

#include "kit/colors/HexColor.h"
#include "platform/Appearance.h"

#include <QColor>

namespace vontel::kit {

// A colour with a light and a dark value that resolves against the process-wide appearance each
// time it is read, so views that paint with it switch with the appearance by themselves. It holds
// only the two parsed values, so resolving is safe from any thread.
class AdaptiveColor {
public:
    AdaptiveColor() = default;
    AdaptiveColor(HexColor light, HexColor dark) : m_light(light), m_dark(dark) {}

    // Both strings are constants of the kit; one that does not parse is a programming error and
    // stops the program.
    static AdaptiveColor adaptive(const char* light, const char* dark);

    QColor resolve(platform::Appearance appearance) const;
    // Against the current process-wide appearance.
    QColor resolved() const { return resolve(platform::AppearanceValue::current()); }
    operator QColor() const { return resolved(); }

    HexColor light() const { return m_light; }
    HexColor dark() const { return m_dark; }

    friend bool operator==(const AdaptiveColor&, const AdaptiveColor&) = default;

private:
    HexColor m_light;
    HexColor m_dark;
};

} // namespace vontel::kit

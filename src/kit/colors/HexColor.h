#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

namespace vontel::kit {

// A colour read from "#rrggbb" or "#rrggbbaa" (alpha last); each component is byte / 255 in sRGB.
struct HexColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // One leading "#" is dropped; then exactly 6 or 8 hexadecimal digits, or no value.
    static std::optional<HexColor> parse(QStringView text);

    QColor toColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }

    friend bool operator==(const HexColor&, const HexColor&) = default;
};

} // namespace vontel::kit

/*
 * Makes the palette's colours from hue, saturation, brightness and opacity. A macro writes one
 * function per step into the namespace of its scale; that function converts its numbers with hsb()
 * on the first call and returns the same stored colour afterwards. Light and dark scales repeat
 * the step names, so the namespace alone tells the two apart.
 */
#include "widgets/theme/RadixColor.h"

#include <cmath>

namespace vontel::widgets::RadixColor {

// Hue may be negative or above 360: the double fmod turns -30 into 330, which is 5.5 sixths of the
// circle. The other three are used as given, without a clamp.
QColor hsb(double hueDegrees, double saturation, double brightness, double opacity) {
    // Computed in double precision so the 8-bit rounding of a step matches its published value.
    const double h = std::fmod(std::fmod(hueDegrees, 360.0) + 360.0, 360.0) / 60.0;
    const double c = brightness * saturation;
    // The middle channel, which rises or falls across a sector. For green9, hue 151 gives h =
    // 2.517, c = 0.4565, x = 0.2359 and m = 0.18675.
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = brightness - c;
    double r = 0, g = 0, b = 0;
    // The sector decides which channel gets c, which gets x and which stays 0. As h is below 6,
    // the default case is sector 5.
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    // Adding m lifts the largest channel to the asked brightness: green9 becomes 0.18675, 0.64325
    // and 0.4226, in 8 bits 48, 164 and 108.
    return QColor::fromRgbF(float(r + m), float(g + m), float(b + m), float(opacity));
}

// A new step needs a line in the table below and a declaration in the matching namespace of the
// header.
#define VONTEL_STEP(scale, step, h, s, b, a)      \
    namespace scale {                             \
    const QColor& step() {                        \
        static const QColor color = hsb(h, s, b, a); \
        return color;                             \
    }                                             \
    }

// Each light step is followed by its dark twin. The numbers keep the order of hsb(), so the last
// one is the opacity: greenA2 at 0.051 is a faint tint over what lies beneath.
VONTEL_STEP(amber, amber9, 42, 0.76, 1, 1)
VONTEL_STEP(amberDark, amber9, 42, 0.76, 1, 1)
VONTEL_STEP(amber, amber11, 25, 0.666667, 0.57, 1)
VONTEL_STEP(amberDark, amber11, 43, 0.7, 1, 1)

VONTEL_STEP(blue, blue9, 206, 1, 1, 1)
VONTEL_STEP(blueDark, blue9, 206, 1, 1, 1)
VONTEL_STEP(blue, blue11, 211, 0.947368, 0.798, 1)
VONTEL_STEP(blueDark, blue11, 205, 0.58, 1, 1)
VONTEL_STEP(blueA, blueA9, 206, 1, 1, 1)
VONTEL_STEP(blueDarkA, blueA9, 206, 1, 1, 1)

VONTEL_STEP(green, green9, 151, 0.709677, 0.64325, 1)
VONTEL_STEP(greenDark, green9, 151, 0.709677, 0.64325, 1)
VONTEL_STEP(green, green11, 153, 0.802395, 0.47595, 1)
VONTEL_STEP(greenDark, green11, 151, 0.712753, 0.839, 1)
VONTEL_STEP(green, green12, 155, 0.571429, 0.231, 1)
VONTEL_STEP(greenDark, green12, 144, 0.266385, 0.946, 1)
VONTEL_STEP(greenA, greenA2, 138, 0.9995, 0.769615, 0.051)
VONTEL_STEP(greenDarkA, greenA2, 120, 1, 0.986, 0.022)
VONTEL_STEP(greenA, greenA3, 139, 0.988366, 0.729513, 0.087)
VONTEL_STEP(greenDarkA, greenA3, 149, 1, 0.99, 0.07)
VONTEL_STEP(greenA, greenA4, 139, 0.992443, 0.649095, 0.134)
VONTEL_STEP(greenDarkA, greenA4, 154, 1, 0.994, 0.109)

VONTEL_STEP(red, red9, 358, 0.685237, 0.8975, 1)
VONTEL_STEP(redDark, red9, 358, 0.685237, 0.8975, 1)
VONTEL_STEP(red, red11, 358, 0.787879, 0.7755, 1)
VONTEL_STEP(redDark, red11, 358, 0.48, 1, 1)
VONTEL_STEP(red, red12, 350, 0.773006, 0.3912, 1)
VONTEL_STEP(redDark, red12, 350, 0.18, 1, 1)
VONTEL_STEP(redA, redA2, 0, 0.98, 1, 0.032)
VONTEL_STEP(redDarkA, redA2, 354, 1, 0.996, 0.074)

VONTEL_STEP(sand, sand7, 54, 0.021569, 0.826918, 1)
VONTEL_STEP(sandDark, sand7, 47, 0.063892, 0.296471, 1)
VONTEL_STEP(sand, sand9, 60, 0.050033, 0.55283, 1)
VONTEL_STEP(sandDark, sand9, 50, 0.076923, 0.43472, 1)
VONTEL_STEP(sand, sand11, 50, 0.04878, 0.3895, 1)
VONTEL_STEP(sandDark, sand11, 50, 0.04536, 0.69885, 1)
VONTEL_STEP(sand, sand12, 50, 0.148148, 0.1296, 1)
VONTEL_STEP(sandDark, sand12, 56, 0.010482, 0.9349, 1)
VONTEL_STEP(sandA, sandA2, 60, 0.877035, 0.16029, 0.028)
VONTEL_STEP(sandDarkA, sandA2, 60, 0.302452, 0.999088, 0.013)
VONTEL_STEP(sandA, sandA3, 60, 0.978028, 0.135033, 0.059)
VONTEL_STEP(sandDarkA, sandA3, 60, 0.113951, 0.99043, 0.07)
VONTEL_STEP(sandA, sandA4, 60, 0.915401, 0.097732, 0.087)
VONTEL_STEP(sandDarkA, sandA4, 60, 0.076274, 0.999103, 0.104)
VONTEL_STEP(sandA, sandA5, 60, 0.966408, 0.071595, 0.114)
VONTEL_STEP(sandDarkA, sandA5, 45, 0.114116, 0.99688, 0.139)
VONTEL_STEP(sandA, sandA9, 60, 0.982706, 0.05898, 0.475)
VONTEL_STEP(sandDarkA, sandA9, 47, 0.094262, 0.999088, 0.377)
VONTEL_STEP(sandA, sandA12, 48, 0.960499, 0.023088, 0.891)
VONTEL_STEP(sandDarkA, sandA12, 60, 0.008805, 0.9994, 0.927)

#undef VONTEL_STEP

} // namespace vontel::widgets::RadixColor

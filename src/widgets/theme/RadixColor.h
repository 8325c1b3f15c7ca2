#pragma once

#include <QColor>

// The palette: the steps of the Radix colour scales that the panel reads, each with the value of
// the light and of the dark scale. Scales and steps carry their published names; a light scale
// and its dark twin name a step alike (RadixColor::sand::sand7 and RadixColor::sandDark::sand7).
// Each constant is made once, on first use, and is safe to read from any thread.
namespace vontel::widgets::RadixColor {

// An sRGB colour from hue (degrees), saturation, brightness and opacity, each of the last three 0…1.
QColor hsb(double hueDegrees, double saturation, double brightness, double opacity);

namespace amber {
const QColor& amber9();
const QColor& amber11();
}
namespace amberDark {
const QColor& amber9();
const QColor& amber11();
}

namespace blue {
const QColor& blue9();
const QColor& blue11();
}
namespace blueDark {
const QColor& blue9();
const QColor& blue11();
}
namespace blueA {
const QColor& blueA9();
}
namespace blueDarkA {
const QColor& blueA9();
}

namespace green {
const QColor& green9();
const QColor& green11();
const QColor& green12();
}
namespace greenDark {
const QColor& green9();
const QColor& green11();
const QColor& green12();
}
namespace greenA {
const QColor& greenA2();
const QColor& greenA3();
const QColor& greenA4();
}
namespace greenDarkA {
const QColor& greenA2();
const QColor& greenA3();
const QColor& greenA4();
}

namespace red {
const QColor& red9();
const QColor& red11();
const QColor& red12();
}
namespace redDark {
const QColor& red9();
const QColor& red11();
const QColor& red12();
}
namespace redA {
const QColor& redA2();
}
namespace redDarkA {
const QColor& redA2();
}

namespace sand {
const QColor& sand7();
const QColor& sand9();
const QColor& sand11();
const QColor& sand12();
}
namespace sandDark {
const QColor& sand7();
const QColor& sand9();
const QColor& sand11();
const QColor& sand12();
}
namespace sandA {
const QColor& sandA2();
const QColor& sandA3();
const QColor& sandA4();
const QColor& sandA5();
const QColor& sandA9();
const QColor& sandA12();
}
namespace sandDarkA {
const QColor& sandA2();
const QColor& sandA3();
const QColor& sandA4();
const QColor& sandA5();
const QColor& sandA9();
const QColor& sandA12();
}

} // namespace vontel::widgets::RadixColor

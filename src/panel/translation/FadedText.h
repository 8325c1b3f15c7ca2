#pragma once

#include "kit/colors/Contrast.h"

#include <QColor>
#include <QPalette>

namespace vontel::panel {

// The palette's text colour moved `fade` of the way towards its window colour, but never so far
// that it stands out from the window by less than `minimumContrast`.
inline QColor fadedText(const QPalette& palette, double fade, double minimumContrast) {
    constexpr double kFadeStep = 0.05;
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    for (; fade > 0; fade -= kFadeStep) {
        const QColor faded = QColor::fromRgbF(float(text.redF() + (window.redF() - text.redF()) * fade),
                                              float(text.greenF() + (window.greenF() - text.greenF()) * fade),
                                              float(text.blueF() + (window.blueF() - text.blueF()) * fade));
        if (kit::contrastRatio(faded, window) >= minimumContrast)
            return faded;
    }
    return text;
}

} // namespace vontel::panel

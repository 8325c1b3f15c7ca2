#pragma once

#include "kit/colors/Contrast.h"

#include <QColor>
#include <QHash>
#include <QImage>

namespace vontel::test {

// What an area of rendered pixels shows: the colour most of it has (the background) and, of all
// its colours, the one that stands out from it most (the ink where a mark's strokes are solid).
struct ContrastSample {
    QColor background;
    QColor ink;
    double contrast = 1;
};

inline ContrastSample contrastSample(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    ContrastSample result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor::fromRgb(it.key());
        }
    }
    result.ink = result.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = kit::contrastRatio(QColor::fromRgb(it.key()), result.background);
        if (contrast > result.contrast) {
            result.contrast = contrast;
            result.ink = QColor::fromRgb(it.key());
        }
    }
    return result;
}

} // namespace vontel::test

#pragma once

#include "icons/VaskIcon.h"

#include <QImage>
#include <QString>

#include <optional>
#include <ostream>
#include <string>

namespace vontel::icons::test {

// Reads the drawing notation ("M 1 2; L 3 4; C …; Z"); none when it is malformed.
std::optional<VaskIconPath> parseNotation(const QString& text);

// "icon weight index", as the reference files name a layer.
struct LayerRef {
    VaskIcon icon{};
    VaskIconWeight weight{};
    int index = 0;
};
std::optional<LayerRef> parseLayerRef(const QString& text);
QString describe(const LayerRef& ref);

// The layer's path, or none when the icon, weight or index does not exist.
std::optional<VaskIconPath> layerPath(const LayerRef& ref);

// Alpha (0-255) of a pixel of a rendered image, whatever its device pixel ratio.
int alphaAt(const QImage& image, int x, int y);
// Sum of all alphas divided by 255: the inked area in pixels.
double inkArea(const QImage& image);
// Sum of alphas along one pixel row divided by 255: the inked width of that row.
double rowInk(const QImage& image, int y);

// A gtest-friendly name for an icon ("arrow_up_right_2").
std::string testName(VaskIcon icon);

} // namespace vontel::icons::test

namespace vontel::icons {
// Lets test output name icons by raw value.
void PrintTo(VaskIcon icon, std::ostream* os);
} // namespace vontel::icons

/*
 * Gathers what is needed to draw an icon at a given size. The path, the image and the QIcon all
 * start from resolvedLayers, so they share one fallback, and image() reaches it through
 * platformImage() and nsImage().
 */
#include "icons/VaskIconRender.h"

namespace vontel::icons {

// The fallback depends on whether layers() gives a value, not on what is in it: a list that is
// present but empty is returned as it is.
std::vector<VaskIconLayer> resolvedLayers(VaskIcon icon, VaskIconWeight weight) {
    if (auto own = layers(icon, weight))
        return std::move(*own);
    if (auto outline = layers(icon, VaskIconWeight::outline))
        return std::move(*outline);
    return {};
}

VaskIconPath path(VaskIcon icon, VaskIconWeight weight) {
    VaskIconPath out;
    for (const VaskIconLayer& layer : resolvedLayers(icon, weight))
        if (layer.stroked)
            out.append(layer.path);
    return out;
}

double lineWidthFor(double size, std::optional<double> strokeWidth) {
    // Size 48 without a stroke width gives 48 / 24 × 1.25 = 2.5. A given width is not scaled by
    // size, and a given 0 is used as 0.
    return strokeWidth ? *strokeWidth : size / kGridSize * kDefaultStrokeWidth;
}

VaskIconImage nsImage(VaskIcon icon, double pointSize, VaskIconWeight weight, std::optional<double> strokeWidth,
                      std::optional<QColor> tint, std::optional<QString> accessibilityDescription) {
    VaskIconImage::Drawing drawing;
    drawing.layers = resolvedLayers(icon, weight);
    for (const VaskIconLayer& layer : drawing.layers) {
        // One layer with its own colour marks the whole drawing as coloured.
        if (layer.fillRGB || layer.gradient) {
            drawing.coloured = true;
            break;
        }
    }
    drawing.pointSize = pointSize;
    drawing.lineWidth = lineWidthFor(pointSize, strokeWidth);
    drawing.tint = std::move(tint);
    return VaskIconImage(std::move(drawing), accessibilityDescription.value_or(rawValue(icon)));
}

VaskIconImage platformImage(VaskIcon icon, double pointSize, VaskIconWeight weight,
                            std::optional<double> strokeWidth) {
    return nsImage(icon, pointSize, weight, strokeWidth, std::nullopt, std::nullopt);
}

QIcon image(VaskIcon icon, double pointSize, VaskIconWeight weight, std::optional<double> strokeWidth) {
    return platformImage(icon, pointSize, weight, strokeWidth).icon();
}

} // namespace vontel::icons

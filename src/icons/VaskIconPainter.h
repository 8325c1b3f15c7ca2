#pragma once

#include "icons/VaskIconLayer.h"

#include <QColor>
#include <QPainter>

#include <vector>

namespace vontel::icons {

// The two drawing procedures shared by the image and the view. Both scale the geometry by `scale`
// but not the line width, draw the layers in order and fill a layer before stroking it, with round
// caps and joins. They differ in how a colour meets the layer opacity.
namespace VaskIconPainter {

// Image rule: uncoloured parts take `base`, and every colour's alpha is replaced by the layer opacity.
void paintImageLayers(QPainter& painter, const std::vector<VaskIconLayer>& layers, double scale, double lineWidth,
                      const QColor& base);

// View rule: uncoloured parts take `foreground`, and the layer opacity multiplies every colour's alpha.
void paintViewLayers(QPainter& painter, const std::vector<VaskIconLayer>& layers, double scale, double lineWidth,
                     const QColor& foreground);

} // namespace VaskIconPainter

} // namespace vontel::icons

/*
 * Turns icon layers into QPainter fills and strokes. Both entry points take a layer's path through
 * scaledPath, fill it with its gradient, its own colour or the caller's colour, and then stroke it
 * with strokePen. The image procedure writes the layer opacity into plain colours as their alpha,
 * while the view procedure leaves colours alone and sets the opacity on the painter. Each saves
 * the painter on entry and restores it on exit, so the caller's opacity and render hints survive.
 */
#include "icons/VaskIconPainter.h"

#include <QLinearGradient>
#include <QPen>

#include <algorithm>

namespace vontel::icons::VaskIconPainter {

namespace {

QPainterPath scaledPath(const VaskIconLayer& layer, double scale) {
    return layer.path.transformed(QTransform::fromScale(scale, scale))
        .toPainterPath(layer.evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
}

QPen strokePen(const QColor& color, double lineWidth) {
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Overwrites the alpha: a colour at 0.5 in a layer of opacity 0.8 comes out at 0.8, not 0.4.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Pads with the end colours beyond both ends of the axis. Stops pair colours and locations for the
// indices both lists have; none at all means there is nothing to draw (an empty QGradient would
// paint its default black-to-white ramp).
std::optional<QLinearGradient> linearGradient(const VaskIconGradient& gradient, double scale) {
    // Three colours with two locations give two stops, and the third colour is dropped.
    const std::size_t stops = std::min(gradient.colors.size(), gradient.locations.size());
    if (stops == 0)
        return std::nullopt;
    // The brush is read in the same coordinates as the path, so the axis needs the same scale.
    QLinearGradient out(gradient.start * scale, gradient.end * scale);
    out.setSpread(QGradient::PadSpread);
    QGradientStops list;
    // QGradient accepts positions from 0 to 1 only, so a location of 1.2 becomes 1.
    for (std::size_t i = 0; i < stops; ++i)
        list.append({std::clamp(gradient.locations[i], 0.0, 1.0), colorFromRGB(gradient.colors[i])});
    out.setStops(list);
    return out;
}

void fillGradient(QPainter& painter, const QPainterPath& path, const VaskIconGradient& gradient, double scale,
                  double opacity) {
    const auto brush = linearGradient(gradient, scale);
    if (!brush)
        return;
    painter.save();
    // A gradient has no single alpha to replace, so the layer opacity goes through the painter,
    // multiplied by the opacity already there. It must be restored before the stroke, whose colour
    // carries the layer opacity itself and would otherwise get it twice.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(path, *brush);
    painter.restore();
}

} // namespace

void paintImageLayers(QPainter& painter, const std::vector<VaskIconLayer>& layers, double scale, double lineWidth,
                      const QColor& base) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const VaskIconLayer& layer : layers) {
        const QPainterPath path = scaledPath(layer, scale);
        if (layer.filled) {
            if (layer.gradient) {
                fillGradient(painter, path, *layer.gradient, scale, layer.opacity);
            } else {
                const QColor color = layer.fillRGB ? colorFromRGB(*layer.fillRGB) : base;
                painter.fillPath(path, withAlpha(color, layer.opacity));
            }
        }
        if (layer.stroked)
            painter.strokePath(path, strokePen(withAlpha(base, layer.opacity), lineWidth));
    }
    painter.restore();
}

void paintViewLayers(QPainter& painter, const std::vector<VaskIconLayer>& layers, double scale, double lineWidth,
                     const QColor& foreground) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double baseOpacity = painter.opacity();
    for (const VaskIconLayer& layer : layers) {
        // Each layer sets its own opacity, so opacities never accumulate from layer to layer.
        painter.setOpacity(baseOpacity * layer.opacity);
        const QPainterPath path = scaledPath(layer, scale);
        if (layer.filled) {
            if (layer.gradient) {
                // A gradient without stops skips the fill only; the stroke below is still drawn.
                if (const auto brush = linearGradient(*layer.gradient, scale))
                    painter.fillPath(path, *brush);
            } else {
                painter.fillPath(path, layer.fillRGB ? colorFromRGB(*layer.fillRGB) : foreground);
            }
        }
        if (layer.stroked)
            painter.strokePath(path, strokePen(foreground, lineWidth));
    }
    painter.restore();
}

} // namespace vontel::icons::VaskIconPainter

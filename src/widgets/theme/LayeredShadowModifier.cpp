/*
 * Draws a widget with a stack of soft shadows beneath it. At paint time draw() picks the layer
 * list for the current appearance, renders the widget into an image at device resolution and hands
 * it to composite(). There, for each layer, the image's alpha is copied into a float plane,
 * blurred, tinted and painted under the image it came from. boundingRectFor() reserves the margin
 * the shadows need, and draw() sizes its image by the same rectangle.
 */
#include "widgets/theme/LayeredShadowModifier.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vontel::widgets {

namespace {

// How far a Gaussian reaches, in standard deviations, before it stops showing.
constexpr qreal kBlurReach = 3.0;
// A blur of a fraction of a pixel would vanish; hairline layers still spread over one pixel.
constexpr qreal kMinimumSigma = 0.5;
// Above this a triple box blur stands in for the Gaussian kernel.
constexpr qreal kDirectKernelLimit = 2.0;

using Plane = std::vector<float>;

// One pass along rows (step 1) or columns (step width) with zero outside the image.
void convolve(const Plane& in, Plane& out, int width, int height, bool alongRows, const std::vector<float>& kernel) {
    const int radius = int(kernel.size() / 2);
    const int length = alongRows ? width : height;
    const int lines = alongRows ? height : width;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int j = i + k;
                if (j < 0 || j >= length)
                    continue;
                const int index = alongRows ? line * width + j : j * width + line;
                sum += in[index] * kernel[k + radius];
            }
            out[alongRows ? line * width + i : i * width + line] = sum;
        }
    }
}

// Averages 2 * radius + 1 samples with a running sum, so the cost per pixel does not grow with the
// radius. The divisor stays the same at the edges, where samples outside count as zero: radius 1
// turns 0, 9, 0 into 3, 3, 3. The two planes must differ, since a sample is read again when it
// leaves the window.
void boxPass(const Plane& in, Plane& out, int width, int height, bool alongRows, int radius) {
    const int length = alongRows ? width : height;
    const int lines = alongRows ? height : width;
    const float scale = 1.0f / float(2 * radius + 1);
    auto at = [&](int line, int i) { return alongRows ? line * width + i : i * width + line; };
    for (int line = 0; line < lines; ++line) {
        float sum = 0;
        for (int j = 0; j <= std::min(radius, length - 1); ++j)
            sum += in[at(line, j)];
        for (int i = 0; i < length; ++i) {
            out[at(line, i)] = sum * scale;
            const int add = i + radius + 1;
            const int drop = i - radius;
            if (add < length)
                sum += in[at(line, add)];
            if (drop >= 0)
                sum -= in[at(line, drop)];
        }
    }
}

// Box widths whose three passes approximate a Gaussian of this deviation.
std::vector<int> boxRadii(qreal sigma) {
    constexpr int passes = 3;
    // For a sigma of 3 the ideal width is sqrt(37), about 6.08, which gives the odd widths 5 and
    // 7. Then m is 36 / 24 = 1.5, rounded to 2, so the passes use widths 5, 5 and 7, returned as
    // radii 2, 2 and 3.
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    // An even box has no centre pixel, so the width goes down to the next odd one.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
                     (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(m));
    std::vector<int> radii;
    for (int i = 0; i < passes; ++i)
        radii.push_back(((i < lowerCount ? lower : upper) - 1) / 2);
    return radii;
}

// Blurs rows into scratch and columns back into plane, so the result ends in plane on both paths.
void blur(Plane& plane, int width, int height, qreal sigma) {
    Plane scratch(plane.size());
    if (sigma <= kDirectKernelLimit) {
        const int radius = int(std::ceil(kBlurReach * sigma));
        std::vector<float> kernel(2 * radius + 1);
        float total = 0;
        for (int k = -radius; k <= radius; ++k)
            total += kernel[k + radius] = float(std::exp(-(k * k) / (2.0 * sigma * sigma)));
        // Weights that sum to 1 keep a solid area at its full alpha.
        for (float& weight : kernel)
            weight /= total;
        convolve(plane, scratch, width, height, true, kernel);
        convolve(scratch, plane, width, height, false, kernel);
        return;
    }
    for (int radius : boxRadii(sigma)) {
        boxPass(plane, scratch, width, height, true, radius);
        boxPass(scratch, plane, width, height, false, radius);
    }
}

// The layer's shadow of `content`: its alpha, blurred, in the layer's colour.
QImage shadowOf(const QImage& content, const ShadowSpec& layer, qreal scale) {
    const int width = content.width();
    const int height = content.height();
    Plane alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(content.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = float(qAlpha(line[x]));
    }
    // A radius of 0 keeps the alpha's sharp edge; a radius of 0.2 at scale 2 gives 0.4 and is
    // raised to 0.5.
    if (layer.radius > 0)
        blur(alpha, width, height, std::max(layer.radius * scale, kMinimumSigma));

    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const QRgb colour = layer.color.rgba();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Float rounding in the blur can leave a value slightly outside 0 to 255, which the
            // clamp removes.
            const float coverage = std::clamp(alpha[size_t(y) * width + x] / 255.0f, 0.0f, 1.0f);
            const int a = int(std::lround(qAlpha(colour) * coverage));
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), a));
        }
    }
    return shadow;
}

// Reaches add up because a later layer also casts a shadow of the earlier ones. A layer of radius
// 2 with y = 1 and x = 0 adds 6 + 1 + 1 = 8 points.
qreal reachOf(const ShadowLayers& layers) {
    qreal reach = 0;
    for (const ShadowSpec& layer : layers)
        reach += kBlurReach * std::max(layer.radius, kMinimumSigma) + std::max(std::abs(layer.x), std::abs(layer.y)) + 1;
    return reach;
}

} // namespace

LayeredShadowModifier::LayeredShadowModifier(ShadowLayers light, ShadowLayers dark, QObject* parent)
    : QGraphicsEffect(parent), m_light(std::move(light)), m_dark(std::move(dark)) {}

// Takes the larger of the two appearances' reaches, so the rectangle stays the same when the
// appearance changes.
QRectF LayeredShadowModifier::boundingRectFor(const QRectF& rect) const {
    const qreal margin = std::ceil(std::max(reachOf(m_light), reachOf(m_dark)));
    return rect.adjusted(-margin, -margin, margin, margin);
}

// The image does not grow, so shadow that falls past its edge is cut off. The conversion gives
// shadowOf() the 32-bit pixels it reads as QRgb.
QImage LayeredShadowModifier::composite(const QImage& content, const ShadowLayers& layers, qreal scale) {
    QImage result = content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const ShadowSpec& layer : layers) {
        const QImage shadow = shadowOf(result, layer, scale);
        QImage next(result.size(), QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::transparent);
        QPainter painter(&next);
        painter.drawImage(QPointF(layer.x * scale, layer.y * scale), shadow);
        painter.drawImage(0, 0, result);
        // The painter has to finish before its image is moved away.
        painter.end();
        result = std::move(next);
    }
    return result;
}

void LayeredShadowModifier::draw(QPainter* painter) {
    const ShadowLayers& chosen = layers(platform::AppearanceValue::current());
    if (chosen.isEmpty()) {
        drawSource(painter);
        return;
    }
    // Drawn into an image at the painter's scale: a pixmap from the effect source is made at 1x and
    // would be scaled up on a high-density screen.
    const qreal scale = painter->device()->devicePixelRatioF() * painter->worldTransform().m11();
    const QRect area = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates)).toAlignedRect();
    if (area.isEmpty())
        return;
    QImage source(area.size() * scale, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    {
        QPainter sourcePainter(&source);
        sourcePainter.scale(scale, scale);
        // Brings the area's top left corner, which lies above and to the left of the widget, to
        // pixel (0, 0). It follows the scaling, so the shift is in points.
        sourcePainter.translate(-area.topLeft());
        drawSource(&sourcePainter);
    }
    QImage shaded = composite(source, chosen, scale);
    // Makes the image span the area's size in points again: 244 pixels at scale 2 cover 122
    // points.
    shaded.setDevicePixelRatio(scale);
    painter->drawImage(area.topLeft(), shaded);
}

} // namespace vontel::widgets

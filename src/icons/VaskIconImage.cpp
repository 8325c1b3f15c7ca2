#include "icons/VaskIconImage.h"

#include "icons/VaskIcon.h"
#include "icons/VaskIconPainter.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace vontel::icons {

namespace {

// Side of the largest bitmap render() makes; QImage refuses far smaller ones anyway.
constexpr double kMaxRenderPixels = 32768;

bool isTemplateDrawing(const VaskIconImage::Drawing& d) { return !d.tint && !d.coloured; }

QColor baseColor(const VaskIconImage::Drawing& d, QIcon::Mode mode) {
    if (d.tint)
        return *d.tint;
    const QPalette palette = QGuiApplication::palette();
    if (d.coloured)
        return palette.color(QPalette::Active, QPalette::WindowText);
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

void paintDrawing(QPainter& painter, const VaskIconImage::Drawing& d, QIcon::Mode mode) {
    VaskIconPainter::paintImageLayers(painter, d.layers, d.pointSize / kGridSize, d.lineWidth, baseColor(d, mode));
}

bool isDrawableSize(double pointSize) { return std::isfinite(pointSize) && pointSize > 0; }

// The image is square: a wider or taller request gets the largest square that fits.
QSize squareWithin(const QSize& size) {
    const int side = std::max(0, std::min(size.width(), size.height()));
    return {side, side};
}

// Paints the drawing on demand; the target square stands for pointSize × pointSize points, so
// line widths stay absolute however large the square is in pixels.
class VaskIconEngine final : public QIconEngine {
public:
    explicit VaskIconEngine(std::shared_ptr<const VaskIconImage::Drawing> drawing) : m_drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = m_drawing->pointSize;
        const QSize square = squareWithin(rect.size());
        if (!isDrawableSize(side) || square.isEmpty())
            return;
        painter->save();
        painter->translate(QRectF(rect).center() - QRectF(QPointF(), QSizeF(square)).center());
        painter->scale(square.width() / side, square.height() / side);
        paintDrawing(*painter, *m_drawing, mode);
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return squareWithin(size); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon passes the size in device pixels here and sets the ratio on the result itself.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        const QSize square = squareWithin(size);
        if (square.isEmpty() || !isDrawableSize(m_drawing->pointSize))
            return {};
        QImage image(square, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paint(&painter, QRect(QPoint(0, 0), square), mode, state);
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new VaskIconEngine(m_drawing); }
    QString key() const override { return QStringLiteral("VaskIconEngine"); }
    bool isNull() override { return false; }

private:
    std::shared_ptr<const VaskIconImage::Drawing> m_drawing;
};

} // namespace

VaskIconImage::VaskIconImage(Drawing drawing, QString accessibilityDescription)
    : m_drawing(std::make_shared<const Drawing>(std::move(drawing))),
      m_accessibilityDescription(std::move(accessibilityDescription)) {}

QIcon VaskIconImage::icon() const {
    QIcon icon(new VaskIconEngine(m_drawing));
    // Qt's own mark for an icon that has no colour of its own and takes the surrounding text colour.
    icon.setIsMask(isTemplate());
    return icon;
}

QSizeF VaskIconImage::size() const { return {m_drawing->pointSize, m_drawing->pointSize}; }

bool VaskIconImage::isTemplate() const { return isTemplateDrawing(*m_drawing); }

QImage VaskIconImage::render(qreal devicePixelRatio, QIcon::Mode mode) const {
    // A size that is not a positive finite number, or a bitmap too large to allocate, gives a null image.
    const double pixels = std::ceil(m_drawing->pointSize) * devicePixelRatio;
    if (!isDrawableSize(m_drawing->pointSize) || !(pixels >= 1 && pixels <= kMaxRenderPixels))
        return {};
    const int side = static_cast<int>(std::ceil(m_drawing->pointSize));
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    paintDrawing(painter, *m_drawing, mode);
    painter.end();
    return image;
}

} // namespace vontel::icons

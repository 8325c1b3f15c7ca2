#include "icons/VaskIconImage.h"

#include "icons/VaskIcon.h"
#include "icons/VaskIconPainter.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace vontel::icons {

namespace {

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

// Paints the drawing on demand; the target rectangle stands for pointSize × pointSize points, so
// line widths stay absolute however large the rectangle is in pixels.
class VaskIconEngine final : public QIconEngine {
public:
    explicit VaskIconEngine(std::shared_ptr<const VaskIconImage::Drawing> drawing) : drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = drawing_->pointSize;
        if (side <= 0 || rect.isEmpty())
            return;
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / side, rect.height() / side);
        paintDrawing(*painter, *drawing_, mode);
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon passes the size in device pixels here and sets the ratio on the result itself.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new VaskIconEngine(drawing_); }
    QString key() const override { return QStringLiteral("VaskIconEngine"); }
    bool isNull() override { return false; }

private:
    std::shared_ptr<const VaskIconImage::Drawing> drawing_;
};

} // namespace

VaskIconImage::VaskIconImage(Drawing drawing, QString accessibilityDescription)
    : drawing_(std::make_shared<const Drawing>(std::move(drawing))),
      accessibilityDescription_(std::move(accessibilityDescription)) {}

QIcon VaskIconImage::icon() const { return QIcon(new VaskIconEngine(drawing_)); }

QSizeF VaskIconImage::size() const { return {drawing_->pointSize, drawing_->pointSize}; }

bool VaskIconImage::isTemplate() const { return isTemplateDrawing(*drawing_); }

QImage VaskIconImage::render(qreal devicePixelRatio, QIcon::Mode mode) const {
    const int side = static_cast<int>(std::ceil(drawing_->pointSize));
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    paintDrawing(painter, *drawing_, mode);
    painter.end();
    return image;
}

} // namespace vontel::icons

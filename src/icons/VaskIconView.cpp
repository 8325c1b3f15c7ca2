#include "icons/VaskIconView.h"

#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vontel::icons {

VaskIconView::VaskIconView(VaskIcon icon, VaskIconWeight weight, double size, std::optional<double> strokeWidth,
                           QWidget* parent)
    // A size that is not a positive finite number draws nothing rather than giving a nonsense size hint.
    : QWidget(parent), icon_(icon), weight_(weight), size_(std::isfinite(size) && size > 0 ? size : 0),
      strokeWidth_(strokeWidth) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(rawValue(icon));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VaskIconView::setForeground(const QColor& color) {
    foreground_ = color;
    update();
}

QColor VaskIconView::foreground() const { return foreground_.value_or(palette().color(QPalette::WindowText)); }

QSize VaskIconView::sizeHint() const {
    const int side = static_cast<int>(std::min(std::ceil(size_), static_cast<double>(QWIDGETSIZE_MAX)));
    return {side, side};
}

QSize VaskIconView::minimumSizeHint() const { return sizeHint(); }

void VaskIconView::paintEvent(QPaintEvent*) {
    if (size_ <= 0)
        return;
    QPainter painter(this);
    // The drawing keeps its size and sits centred when the widget is laid out larger.
    painter.translate((width() - size_) / 2.0, (height() - size_) / 2.0);
    VaskIconPainter::paintViewLayers(painter, resolvedLayers(icon_, weight_), size_ / kGridSize,
                                     lineWidthFor(size_, strokeWidth_), foreground());
}

} // namespace vontel::icons

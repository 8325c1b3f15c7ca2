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
    : QWidget(parent), m_icon(icon), m_weight(weight), m_size(std::isfinite(size) && size > 0 ? size : 0),
      m_strokeWidth(strokeWidth) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(rawValue(icon));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VaskIconView::setForeground(const QColor& color) {
    m_foreground = color;
    update();
}

QColor VaskIconView::foreground() const { return m_foreground.value_or(palette().color(QPalette::WindowText)); }

QSize VaskIconView::sizeHint() const {
    const int side = static_cast<int>(std::min(std::ceil(m_size), static_cast<double>(QWIDGETSIZE_MAX)));
    return {side, side};
}

QSize VaskIconView::minimumSizeHint() const { return sizeHint(); }

void VaskIconView::paintEvent(QPaintEvent*) {
    if (m_size <= 0)
        return;
    QPainter painter(this);
    // The drawing keeps its size and sits centred when the widget is laid out larger.
    painter.translate((width() - m_size) / 2.0, (height() - m_size) / 2.0);
    VaskIconPainter::paintViewLayers(painter, resolvedLayers(m_icon, m_weight), m_size / kGridSize,
                                     lineWidthFor(m_size, m_strokeWidth), foreground());
}

} // namespace vontel::icons

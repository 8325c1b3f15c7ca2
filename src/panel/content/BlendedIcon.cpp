/*
 * Paints up to two images into one square, the first at opacity 1 - blend and the second at blend,
 * under a shared rotation. Blend and turn are animated numbers owned by the widget; while one
 * moves it asks for repaints, and paintEvent() reads both values afresh. The images are plain
 * functions, so they look up their token colours at each paint.
 */
#include "panel/content/BlendedIcon.h"

#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"
#include "widgets/theme/PhIcon.h"

#include <QPainter>

#include <cmath>

namespace vontel::panel {

BlendedIcon::BlendedIcon(qreal size, Image first, Image second, QWidget* parent)
    : QWidget(parent), m_size(size), m_first(std::move(first)), m_second(std::move(second)), m_blend(this, 0),
      m_turn(this, 0) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

BlendedIcon::Image BlendedIcon::vask(icons::VaskIcon icon, icons::VaskIconWeight weight, qreal strokeWidth,
                                     widgets::Color color) {
    return [icon, weight, strokeWidth, color](QPainter& painter, const QRectF& box) {
        painter.save();
        // The icon's layers are drawn from the origin at box width over grid size, so the painter
        // is moved to the box's corner and restored afterwards.
        painter.translate(box.topLeft());
        icons::VaskIconPainter::paintViewLayers(painter, icons::resolvedLayers(icon, weight),
                                                box.width() / icons::kGridSize, strokeWidth, color.resolved());
        painter.restore();
    };
}

BlendedIcon::Image BlendedIcon::named(const QString& name, qreal size, widgets::Color color) {
    return [name, size, color](QPainter& painter, const QRectF& box) {
        const QRectF square(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        widgets::PhIcon::paint(painter, name, square, color.resolved());
    };
}

void BlendedIcon::setImages(Image first, Image second) {
    m_first = std::move(first);
    m_second = std::move(second);
    update();
}

void BlendedIcon::setMotionClock(widgets::MotionClock* clock) {
    m_blend.setClock(clock);
    m_turn.setClock(clock);
}

QSize BlendedIcon::sizeHint() const {
    // Rounded up so that a fractional size is not cut off: 14.5 gives a side of 15.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void BlendedIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    // Turns about the centre of the box instead of the widget's corner.
    painter.translate(box.center());
    painter.rotate(m_turn.value());
    painter.translate(-box.center());
    // Holds a spring's overshoot within the range an opacity can take.
    const double blend = std::clamp(m_blend.value(), 0.0, 1.0);
    if (m_first && blend < 1) {
        painter.setOpacity(1 - blend);
        m_first(painter, box);
    }
    if (m_second && blend > 0) {
        painter.setOpacity(blend);
        m_second(painter, box);
    }
}

} // namespace vontel::panel

/*
 * Draws a square button with one of two line icons, in a colour, fill state and scale that its
 * owner sets from outside. Each setter only stores its value and asks for a repaint, so an
 * animation can call them on every tick; the painting reads all three.
 */
#include "markdown/ui/table/TableActionButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vontel::markdown {

namespace {

// The icons on a 20-unit grid.
constexpr qreal kStroke = 1.5;
constexpr qreal kDownloadInset = 2;

}  // namespace

TableActionButton::TableActionButton(Icon icon, QWidget* parent) : QAbstractButton(parent), m_icon(icon) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TableActionButton::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void TableActionButton::setFilled(bool filled) {
    m_filled = filled;
    update();
}

void TableActionButton::setScale(qreal scale) {
    m_scale = scale;
    update();
}

void TableActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the middle, scales there and then steps back half an icon, so the icon
    // grows about its centre. At scale 1 it starts at (6, 6) in the 32-unit button; at 1.3 it is
    // 26 units wide and still fits.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);
    painter.translate(-kIconSize / 2.0, -kIconSize / 2.0);
    QPen pen(m_tint, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    if (m_icon == Icon::copy) {
        // A sheet behind a sheet; the front one filled while the copy is acknowledged.
        QPainterPath back;
        back.moveTo(7, 5.5);
        back.lineTo(7, 4.5);
        back.arcTo(QRectF(7, 2.5, 4, 4), 180, -90);
        back.lineTo(15.5, 2.5);
        back.arcTo(QRectF(13.5, 2.5, 4, 4), 90, -90);
        back.lineTo(17.5, 11);
        back.arcTo(QRectF(13.5, 9, 4, 4), 0, -90);
        back.lineTo(14.5, 13);
        painter.drawPath(back);
        const QRectF front(2.5, 6.5, 10.5, 11);
        painter.setBrush(m_filled ? QBrush(m_tint) : Qt::NoBrush);
        painter.drawRoundedRect(front, 2, 2);
        return;
    }
    // The area runs from 2 to 18, so the shaft stands at x = 10 from y = 2 to 13, the arrow head
    // spreads from y = 8.5, and the tray lies at y = 18.
    const QRectF area(kDownloadInset, kDownloadInset, kIconSize - 2 * kDownloadInset, kIconSize - 2 * kDownloadInset);
    const qreal middle = area.center().x();
    painter.drawLine(QPointF(middle, area.top()), QPointF(middle, area.bottom() - 5));
    painter.drawPolyline(QPolygonF{{middle - 4.5, area.bottom() - 9.5}, {middle, area.bottom() - 5},
                                   {middle + 4.5, area.bottom() - 9.5}});
    painter.drawLine(QPointF(area.left() + 1, area.bottom()), QPointF(area.right() - 1, area.bottom()));
}

}  // namespace vontel::markdown

#include "kit/style/MenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace vontel::kit {

namespace {

// The mark's stroke and how much of the indicator's square it fills.
constexpr qreal kStrokeShare = 0.13;
constexpr qreal kMarkShare = 0.62;

QStyle* currentBase() {
    QStyle* style = QApplication::style();
    return style ? QStyleFactory::create(style->name()) : nullptr;
}

bool isMenu(const QWidget* widget) { return qobject_cast<const QMenu*>(widget) != nullptr; }

void paintCheckMark(QPainter& painter, const QRectF& rect, const QColor& color) {
    const qreal side = std::min(rect.width(), rect.height()) * kMarkShare;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPainterPath mark;
    mark.moveTo(box.left(), box.top() + side * 0.55);
    mark.lineTo(box.left() + side * 0.36, box.bottom() - side * 0.08);
    mark.lineTo(box.right(), box.top() + side * 0.1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, std::max(1.5, rect.height() * kStrokeShare), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    painter.restore();
}

} // namespace

MenuStyle::MenuStyle() : QProxyStyle(currentBase()) {}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorMenuCheckMark) && isMenu(widget)) {
        if (!(option->state & State_On))
            return;
        const bool enabled = option->state & State_Enabled;
        const QColor color = !enabled ? option->palette.color(QPalette::Disabled, QPalette::Text)
                             : option->state & State_Selected ? option->palette.color(QPalette::HighlightedText)
                                                              : option->palette.color(QPalette::WindowText);
        paintCheckMark(*painter, option->rect, color);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    // An item of an exclusive group is checked like any other, not with a radio dot.
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->checkType == QStyleOptionMenuItem::Exclusive) {
            QStyleOptionMenuItem plain(*item);
            plain.checkType = QStyleOptionMenuItem::NonExclusive;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace vontel::kit

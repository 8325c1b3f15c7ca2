#include "kit/style/MenuStyle.h"

#include "kit/colors/VaskColor.h"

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
// How far a separator stays from the menu's sides.
constexpr int kSeparatorInset = 5;

QStyle* currentBase() {
    QStyle* style = QApplication::style();
    return style ? QStyleFactory::create(style->name()) : nullptr;
}

// The theme's hairline as the opaque step it stands for: the same line whatever the platform's
// style fills a menu with. In the menu's own appearance, which its palette tells.
QColor hairline(const QPalette& palette) {
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    return VaskColor::sand6().resolve(dark ? platform::Appearance::dark : platform::Appearance::light);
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
    if ((element == PE_PanelMenu || element == PE_FrameMenu) && isMenu(widget)) {
        // The edge is a hairline like the panel's, seen against the menu and against a window of
        // either appearance behind it, never a hard frame.
        painter->save();
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, option->palette.base());
        painter->setPen(QPen(hairline(option->palette), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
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
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item && element == CE_MenuItem) {
        if (item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty() && isMenu(widget)) {
            // Over the platform's line, a shade the dark menu hides.
            QProxyStyle::drawControl(element, option, painter, widget);
            const int y = item->rect.center().y();
            painter->fillRect(QRect(item->rect.left() + kSeparatorInset, y, item->rect.width() - 2 * kSeparatorInset, 1),
                              hairline(item->palette));
            return;
        }
        // An item of an exclusive group is checked like any other, not with a radio dot.
        if (item->checkType == QStyleOptionMenuItem::Exclusive) {
            QStyleOptionMenuItem plain(*item);
            plain.checkType = QStyleOptionMenuItem::NonExclusive;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace vontel::kit

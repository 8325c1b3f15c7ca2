/*
 * Stacks items from top to bottom, measuring each at the width inside the margins. itemHeight()
 * gives the height both to heightForWidth(), which adds them up, and to setGeometry(), which
 * places the items, so the two agree; both skip empty items such as hidden widgets. The sum is
 * cached for one width until invalidate(). itemHeight() and placeItem() are static and need no
 * stack, so another layout can use them.
 */
#include "markdown/ui/layout/StackLayout.h"

#include <QWidget>

#include <algorithm>

namespace vontel::markdown {

StackLayout::StackLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// takeAt(0) returns null once the list is empty, which ends the loop; the widgets themselves are
// left to their parent.
StackLayout::~StackLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void StackLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

void StackLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    // Positions out of range are pulled in: with 3 items, -1 inserts at 0 and 9 appends.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItemV2(widget));
    invalidate();
}

QLayoutItem* StackLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* StackLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int StackLayout::itemHeight(QLayoutItem* item, int width) {
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // A negative height, such as that of an invalid size hint, would pull the next item up.
    return std::max(height, 0);
}

void StackLayout::placeItem(QLayoutItem* item, const QRect& place) {
    QWidget* widget = item->widget();
    const QSizePolicy policy = widget != nullptr ? widget->sizePolicy() : QSizePolicy();
    // Without an alignment, a growing policy, a maximum it fits in and no layout margins of its
    // style, QWidgetItem would give the widget exactly this place.
    const bool direct = widget != nullptr && !item->isEmpty() && item->alignment() == Qt::Alignment() &&
                        (policy.horizontalPolicy() & QSizePolicy::GrowFlag) &&
                        (policy.verticalPolicy() & QSizePolicy::GrowFlag) && place.x() >= 0 && place.y() >= 0 &&
                        place.width() <= widget->maximumWidth() && place.height() <= widget->maximumHeight() &&
                        item->geometry() == widget->geometry();
    if (direct)
        widget->setGeometry(place);
    else
        item->setGeometry(place);
}

int StackLayout::heightForWidth(int width) const {
    if (width == m_cachedWidth)
        return m_cachedHeight;
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        height += itemHeight(item, inner);
        ++shown;
    }
    // Spacing goes between shown items, not after the last: heights 20, 30 and 10 with a spacing
    // of 8 give 60 + 16 = 76.
    if (shown > 1)
        height += spacing() * (shown - 1);
    m_cachedWidth = width;
    m_cachedHeight = height + margins.top() + margins.bottom();
    return m_cachedHeight;
}

QSize StackLayout::sizeHint() const {
    int width = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // This replaces the cached entry, as the cache holds a single width.
    return {width, heightForWidth(width)};
}

QSize StackLayout::minimumSize() const {
    const QMargins margins = contentsMargins();
    // Items do not count here, so the stack can be made narrower than their hints.
    return {margins.left() + margins.right(), 0};
}

void StackLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    int y = inner.top();
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int height = itemHeight(item, inner.width());
        QRect place(inner.left(), y, inner.width(), height);
        // An item 100 wide in an inner width of 300 starts 100 in from the left; one wider than
        // 300 is held to 300.
        if (item->alignment() & Qt::AlignHCenter) {
            const int width = std::min(item->sizeHint().width(), inner.width());
            place = QRect(inner.left() + (inner.width() - width) / 2, y, width, height);
        }
        // Most items of a long stack stay where they are when one grows at the end.
        if (item->geometry() != place)
            placeItem(item, place);
        y += height + spacing();
    }
}

void StackLayout::invalidate() {
    m_cachedWidth = -1;
    QLayout::invalidate();
}

}  // namespace vontel::markdown

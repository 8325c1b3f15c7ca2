/*
 * Lays out one list row of at most two items, a marker and a content widget, so that their first
 * lines meet. place() works out the positions: heightForWidth() takes the height from it and
 * setGeometry() the two rectangles. The height is cached for one width, and the setters and
 * takeAt() end in invalidate(), which drops it.
 */
#include "markdown/ui/layout/ListRowLayout.h"

#include "markdown/ui/layout/StackLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

ListRowLayout::ListRowLayout(QWidget* parent, int spacing, std::optional<int> markerColumnWidth, Guide guide)
    : QLayout(parent), m_spacing(spacing), m_markerColumnWidth(markerColumnWidth), m_guide(std::move(guide)) {
    setContentsMargins(0, 0, 0, 0);
}

// Deleting an item leaves its widget alone; the widgets belong to their parent widget.
ListRowLayout::~ListRowLayout() {
    delete m_marker;
    delete m_content;
}

void ListRowLayout::setMarker(QWidget* marker) {
    delete m_marker;
    addChildWidget(marker);
    m_marker = new QWidgetItemV2(marker);
    invalidate();
}

QWidget* ListRowLayout::setContent(QWidget* content) {
    QWidget* old = m_content != nullptr ? m_content->widget() : nullptr;
    delete m_content;
    // With null content no new item follows, so the pointer to the deleted one has to be cleared
    // here.
    m_content = nullptr;
    if (content != nullptr) {
        addChildWidget(content);
        m_content = new QWidgetItemV2(content);
    }
    invalidate();
    return old;
}

QWidget* ListRowLayout::marker() const {
    return m_marker != nullptr ? m_marker->widget() : nullptr;
}

QWidget* ListRowLayout::content() const {
    return m_content != nullptr ? m_content->widget() : nullptr;
}

void ListRowLayout::addItem(QLayoutItem* item) {
    // Rows are built through setMarker() and setContent() only.
    delete item;
}

int ListRowLayout::count() const {
    return (m_marker != nullptr ? 1 : 0) + (m_content != nullptr ? 1 : 0);
}

// Without a marker the content moves to index 0, so the indices have no gap and repeated takeAt(0)
// empties the row.
QLayoutItem* ListRowLayout::itemAt(int index) const {
    if (index == 0)
        return m_marker != nullptr ? m_marker : m_content;
    if (index == 1 && m_marker != nullptr)
        return m_content;
    return nullptr;
}

QLayoutItem* ListRowLayout::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    // For an index out of range item is null, and a match then is a pointer that is null already.
    if (item == m_marker)
        m_marker = nullptr;
    else if (item == m_content)
        m_content = nullptr;
    invalidate();
    return item;
}

// A fixed column keeps its width without a marker too, so the contents of such rows start at the
// same place.
int ListRowLayout::markerWidth() const {
    if (m_markerColumnWidth)
        return *m_markerColumnWidth;
    return m_marker != nullptr ? m_marker->sizeHint().width() : 0;
}

ListRowLayout::Placement ListRowLayout::place(const QRect& rect) const {
    Placement placement;
    const int columnWidth = markerWidth();
    const QSize markerSize = m_marker != nullptr ? m_marker->sizeHint() : QSize();
    const auto guide = [this](QLayoutItem* item, int width, int height) {
        return m_guide ? m_guide(item->widget(), width, height) : FirstLine{height * 0.5, std::nullopt};
    };
    const FirstLine marker =
        m_marker != nullptr ? guide(m_marker, markerSize.width(), markerSize.height()) : FirstLine{};
    int contentHeight = 0;
    // Without content both guides are equal, so the marker stays at the top.
    FirstLine content = marker;
    const int contentLeft = rect.left() + columnWidth + m_spacing;
    // QRect::right() is left + width - 1, hence the + 1: a row 300 wide from 0 with a column of 24
    // and a spacing of 8 leaves 300 - 32 = 268.
    const int contentWidth = std::max(0, rect.right() + 1 - contentLeft);
    if (m_content != nullptr) {
        contentHeight = StackLayout::itemHeight(m_content, contentWidth);
        content = guide(m_content, contentWidth, contentHeight);
    }
    const bool onBaseline = marker.baseline && content.baseline;
    const qreal markerGuide = onBaseline ? *marker.baseline : marker.center;
    const qreal contentGuide = onBaseline ? *content.baseline : content.center;
    // The side whose guide lies higher is lowered by the difference, and the other stays at the
    // top: with the marker's guide at 8 and the content's at 12, markerTop is 4 and contentTop 0.
    const int markerTop = int(std::lround(std::max(0.0, contentGuide - markerGuide)));
    const int contentTop = int(std::lround(std::max(0.0, markerGuide - contentGuide)));
    const int markerLeft = rect.left() + (m_markerColumnWidth ? (columnWidth - markerSize.width()) / 2 : 0);
    placement.marker = QRect(markerLeft, rect.top() + markerTop, markerSize.width(), markerSize.height());
    placement.content = QRect(contentLeft, rect.top() + contentTop, contentWidth, contentHeight);
    placement.height = std::max(markerTop + markerSize.height(), m_content != nullptr ? contentTop + contentHeight : 0);
    // A missing marker counts as a middle at 0, so the shift alone gives the content's middle, in
    // whole pixels.
    placement.firstLine = marker.shifted(markerTop);
    if (content.baseline)
        placement.firstLine.baseline = contentTop + *content.baseline;
    return placement;
}

int ListRowLayout::heightForWidth(int width) const {
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        // place() does not read the rectangle's height, so 0 will do.
        m_cachedHeight = place(QRect(0, 0, width, 0)).height;
    }
    return m_cachedHeight;
}

QSize ListRowLayout::sizeHint() const {
    const int width = markerWidth() + m_spacing + (m_content != nullptr ? m_content->sizeHint().width() : 0);
    return {width, heightForWidth(width)};
}

QSize ListRowLayout::minimumSize() const {
    return {markerWidth(), 0};
}

void ListRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const Placement placement = place(rect);
    if (m_marker != nullptr)
        m_marker->setGeometry(placement.marker);
    if (m_content != nullptr)
        StackLayout::placeItem(m_content, placement.content);
}

void ListRowLayout::invalidate() {
    m_cachedWidth = -1;
    QLayout::invalidate();
}

}  // namespace vontel::markdown

/*
 * Paints the frame of a table behind its cells: the header's background, the lines between
 * neighbours and the rounded outline. Nothing here measures cells; painting takes the row heights
 * and column widths that the layout has cached, so the lines follow the cells wherever the layout
 * puts them. A change of appearance only repaints, because colours are resolved at paint time.
 */
#include "markdown/ui/table/TableGrid.h"

#include "markdown/ui/layout/EdgeBorder.h"
#include "platform/Appearance.h"

#include <QPainter>
#include <QPainterPath>

namespace vontel::markdown {

TableGrid::TableGrid(const MarkdownContext& context, int columnCount, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_columnCount(columnCount),
      m_layout(new TableLayout(columnCount, std::vector<qreal>(size_t(std::max(columnCount, 0)), 0), kDefaultRowHeight,
                               this)) {
    // Keeps the widget at its layout's size hint, so new column widths or contents resize the grid
    // itself.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] { update(); });
}

void TableGrid::paintEvent(QPaintEvent*) {
    const TableLayout::CacheData& cache = m_layout->cache();
    if (m_columnCount < 1 || cache.rowHeights.empty())
        return;
    const AppAppearance appearance = platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
    const MarkdownTableTextStyle& style = m_context.config.tableStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(size()));
    QPainterPath clip;
    clip.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);

    const std::vector<QRectF> cells = TableLayout::cellRects(m_columnCount, cache, QPointF(0, 0));
    const size_t columns = size_t(m_columnCount);
    const size_t rows = cache.rowHeights.size();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.headerBackgroundColor.resolved(appearance));
    // Rectangles come row by row, so the first ones, one per column, are the header's.
    for (size_t c = 0; c < columns; ++c)
        painter.drawRect(cells[c]);

    // Every cell marks its bottom edge (a body cell only above another row) and its trailing edge
    // (only before another column): one line between neighbours, the outline around the rest.
    QPainterPath separators;
    // With a header and two body rows, rows 0 and 1 get a bottom line and row 2 none. A header
    // without body rows still gets its line, through r == 0.
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < columns; ++c) {
            EdgeBorder border{kSeparatorWidth, {}};
            if (r == 0 || r + 1 < rows)
                border.edges.append(EdgeBorder::Edge::bottom);
            if (c + 1 < columns)
                border.edges.append(EdgeBorder::Edge::trailing);
            separators.addPath(border.path(cells[r * columns + c]));
        }
    }
    const QColor borderColor = style.borderColor.resolved(appearance);
    painter.setBrush(borderColor);
    painter.drawPath(separators);

    painter.setBrush(Qt::NoBrush);
    QPen outline(borderColor, 1);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    // Half a unit inwards, the 1-unit pen covers exactly the outermost unit; on the bounds
    // themselves the clip would cut off its outer half.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

}  // namespace vontel::markdown

/*
 * Sizes and places a grid of cells in three steps: cache() wraps the items as Cell functions,
 * measure() turns them into column widths, row heights and baseline shifts, and cellRects() turns
 * those into slots. sizeHint() and setGeometry() share the stored result, and adding or taking an
 * item, or setting new maximum widths, clears it through invalidate(). Items come row by row, so
 * an item's index fixes its row and column.
 */
#include "markdown/ui/layout/TableLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vontel::markdown {

TableLayout::CacheData TableLayout::measure(int columnCount, const std::vector<qreal>& columnMaxWidths,
                                            qreal defaultRowHeight, const std::vector<Cell>& cells) {
    CacheData cache;
    if (columnCount < 1)
        return cache;
    const size_t n = size_t(columnCount);
    // Whole division leaves out a partial last row: 7 cells in 3 columns make 2 rows, and the
    // seventh cell is ignored.
    const size_t rows = cells.size() / n;
    cache.columnWidths.assign(n, 0);
    if (rows == 0)
        return cache;
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < n; ++c) {
            const qreal ideal = cells[r * n + c].idealSize().width();
            // With a maximum of 200, ideal widths of 80, 250 and 120 take the column to 80, then
            // to 200, where it stays.
            cache.columnWidths[c] = std::min(columnMaxWidths[c], std::max(cache.columnWidths[c], ideal));
        }
    }
    cache.rowHeights.assign(rows, 0);
    std::vector<int> shifts(rows * n, 0);
    std::vector<std::optional<qreal>> baselines(n);
    // Heights and baselines depend on the final column widths, so they need a second pass over the
    // rows.
    for (size_t r = 0; r < rows; ++r) {
        std::optional<qreal> lowest;
        for (size_t c = 0; c < n; ++c) {
            const Cell& cell = cells[r * n + c];
            baselines[c] = cell.firstBaseline ? cell.firstBaseline(cache.columnWidths[c]) : std::nullopt;
            // A cell without a baseline neither sets the row's line nor is lowered to it.
            if (baselines[c])
                lowest = std::max(lowest.value_or(*baselines[c]), *baselines[c]);
        }
        qreal tallest = 0;
        for (size_t c = 0; c < n; ++c) {
            qreal height = cells[r * n + c].heightForWidth(cache.columnWidths[c]);
            if (!std::isfinite(height))
                height = defaultRowHeight;
            // Rounded once per cell, so that no two baselines of a row end up more than half a pixel apart.
            const int shift = baselines[c] ? int(std::lround(*lowest - *baselines[c])) : 0;
            shifts[r * n + c] = shift;
            // Baselines at 14 and 18 in cells 20 and 22 high lower the first cell by 4, so the row
            // becomes 24 high, more than either cell.
            tallest = std::max(tallest, height + shift);
        }
        cache.rowHeights[r] = tallest;
    }
    // setGeometry() reads an empty list as a shift of 0 for each cell.
    if (std::any_of(shifts.begin(), shifts.end(), [](int shift) { return shift != 0; }))
        cache.baselineShifts = std::move(shifts);
    return cache;
}

std::vector<QRectF> TableLayout::cellRects(int columnCount, const CacheData& cache, QPointF origin) {
    std::vector<QRectF> result;
    if (columnCount < 1)
        return result;
    qreal y = origin.y();
    for (qreal rowHeight : cache.rowHeights) {
        qreal x = origin.x();
        for (size_t c = 0; c < size_t(columnCount); ++c) {
            result.emplace_back(x, y, cache.columnWidths[c], rowHeight);
            x += cache.columnWidths[c];
        }
        y += rowHeight;
    }
    return result;
}

TableLayout::TableLayout(int columnCount, std::vector<qreal> columnMaxWidths, qreal defaultRowHeight, QWidget* parent)
    : QLayout(parent),
      m_columnCount(columnCount),
      m_columnMaxWidths(std::move(columnMaxWidths)),
      m_defaultRowHeight(defaultRowHeight) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TableLayout::~TableLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TableLayout::setColumnMaxWidths(std::vector<qreal> widths) {
    m_columnMaxWidths = std::move(widths);
    invalidate();
}

// The reference holds until the next invalidate(), which destroys the stored result.
const TableLayout::CacheData& TableLayout::cache() const {
    if (!m_cache) {
        std::vector<Cell> cells;
        cells.reserve(size_t(m_items.size()));
        for (QLayoutItem* item : m_items) {
            const auto* aligned = dynamic_cast<const RowBaselineCell*>(item->widget());
            cells.push_back(Cell{
                [item] { return QSizeF(item->sizeHint()); },
                [item](qreal width) -> qreal {
                    if (!item->hasHeightForWidth())
                        return item->sizeHint().height();
                    // Widgets take whole widths, so 99.3 is measured at 100; firstBaseline() below
                    // gets the same rounding, so height and baseline belong to one width.
                    const int height = item->heightForWidth(int(std::ceil(width)));
                    // Qt's largest size stands for "as tall as it likes".
                    return height >= QWIDGETSIZE_MAX ? qInf() : qreal(height);
                },
                aligned == nullptr ? std::function<std::optional<qreal>(qreal)>()
                                   : [aligned](qreal width) { return aligned->firstBaseline(int(std::ceil(width))); },
            });
        }
        m_cache = measure(m_columnCount, m_columnMaxWidths, m_defaultRowHeight, cells);
    }
    return *m_cache;
}

void TableLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* TableLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* TableLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize TableLayout::sizeHint() const {
    const CacheData& data = cache();
    const qreal width = std::accumulate(data.columnWidths.begin(), data.columnWidths.end(), 0.0);
    const qreal height = std::accumulate(data.rowHeights.begin(), data.rowHeights.end(), 0.0);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void TableLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const CacheData& data = cache();
    const std::vector<QRectF> cellSlots = cellRects(m_columnCount, data, rect.topLeft());
    // There are never more slots than items, since measure() counts full rows only.
    for (size_t i = 0; i < cellSlots.size(); ++i) {
        QLayoutItem* item = m_items[qsizetype(i)];
        // Set even when it is 0, so that a cell lowered earlier goes back up.
        if (auto* aligned = dynamic_cast<RowBaselineCell*>(item->widget()))
            aligned->setBaselineShift(data.baselineShifts.empty() ? 0 : data.baselineShifts[i]);
        // Widened to whole pixels: a slot from 10.5 to 30.7 becomes 10 to 31, so neighbours can
        // overlap by a pixel.
        item->setGeometry(cellSlots[i].toAlignedRect());
    }
}

void TableLayout::invalidate() {
    m_cache.reset();
    QLayout::invalidate();
}

}  // namespace vontel::markdown

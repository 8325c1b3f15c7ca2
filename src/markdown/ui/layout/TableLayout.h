#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

namespace vontel::markdown {

// A cell whose first line of text lines up with the other cells of its row.
class RowBaselineCell {
public:
    virtual ~RowBaselineCell() = default;
    // The baseline of the cell's first line from its top at a cell width; none without text.
    virtual std::optional<qreal> firstBaseline(int width) const = 0;
    // How far the cell lowers its content so that its first baseline meets its row's.
    virtual void setBaselineShift(int shift) = 0;
};

// A table grid over a flat, row-major list of cells (header row first): every column as wide as
// its widest cell at its ideal size, up to the column's maximum; the cells of a row lowered to
// their lowest first baseline, and every row as tall as its tallest cell so lowered at its
// column's width; cells edge to edge, each offered exactly its slot. Cells of a trailing partial
// row are neither measured nor placed.
class TableLayout : public QLayout {
    Q_OBJECT

public:
    struct CacheData {
        std::vector<qreal> columnWidths;
        std::vector<qreal> rowHeights;
        // Whole pixels each cell is lowered by, row-major; empty when no cell is.
        std::vector<int> baselineShifts = {};
        bool operator==(const CacheData&) const = default;
    };

    // How the measuring sees a cell: its ideal size, its height at a width (may be infinite) and,
    // when it shows text, its first baseline at a width.
    struct Cell {
        std::function<QSizeF()> idealSize;
        std::function<qreal(qreal width)> heightForWidth;
        std::function<std::optional<qreal>(qreal width)> firstBaseline = {};
    };

    // The measuring on its own, so it can be checked without widgets. columnMaxWidths holds at
    // least columnCount entries; a height that is not finite counts as defaultRowHeight.
    static CacheData measure(int columnCount, const std::vector<qreal>& columnMaxWidths, qreal defaultRowHeight,
                             const std::vector<Cell>& cells);
    // The cells' slots, row by row, from a top-left corner.
    static std::vector<QRectF> cellRects(int columnCount, const CacheData& cache, QPointF origin);

    TableLayout(int columnCount, std::vector<qreal> columnMaxWidths, qreal defaultRowHeight, QWidget* parent = nullptr);
    ~TableLayout() override;

    void setColumnMaxWidths(std::vector<qreal> widths);
    const CacheData& cache() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    int m_columnCount;
    std::vector<qreal> m_columnMaxWidths;
    qreal m_defaultRowHeight;
    QList<QLayoutItem*> m_items;
    mutable std::optional<CacheData> m_cache;
};

}  // namespace vontel::markdown

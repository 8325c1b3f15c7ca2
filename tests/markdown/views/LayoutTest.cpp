/*
 * Checks the geometry helpers behind the document's views: table measuring and placement, border
 * bands along chosen edges, and reports of a widget's size. Table cells are mostly plain functions
 * for ideal size, height at a width and, if wanted, a first baseline, so the arithmetic runs
 * without widgets. Measuring yields column widths and row heights, which placement then turns into
 * one rectangle per cell.
 */
#include "markdown/ui/layout/EdgeBorder.h"
#include "markdown/ui/layout/SizeTracker.h"
#include "markdown/ui/layout/TableLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>

using namespace vontel::markdown;

namespace {

// A cell whose text is `ideal` wide on one line and wraps into lines of `lineHeight` at narrower widths.
TableLayout::Cell textCell(qreal ideal, qreal lineHeight = 20) {
    // The height is the number of lines times the line height: 350 wide at 200 takes two lines, so
    // 40.
    return {[=] { return QSizeF(ideal, lineHeight); },
            [=](qreal width) { return std::ceil(ideal / width) * lineHeight; }};
}

TableLayout::Cell fixedCell(qreal width, qreal height) {
    return {[=] { return QSizeF(width, height); }, [=](qreal) { return height; }};
}

// A one-line cell of a height with its first baseline at a distance from its top.
TableLayout::Cell baselineCell(qreal height, qreal baseline) {
    // The third function is optional; cells without it have no baseline and are not lowered.
    return {[=] { return QSizeF(10, height); }, [=](qreal) { return height; },
            [=](qreal) { return std::optional<qreal>(baseline); }};
}

}  // namespace

TEST(TableLayoutTest, ColumnsTakeTheirWidestCellUpToTheirMaximumAndRowsTheirTallestCell) {
    struct Case {
        const char* name;
        int columns;
        std::vector<qreal> maxWidths;
        std::vector<TableLayout::Cell> cells;
        TableLayout::CacheData expected;
    };
    // The expected values are column widths, row heights and, where baselines count, how far each
    // cell is lowered. In the baseline case the first row's lowest baseline is 33, so the cell at
    // 29.4 drops by 3.6, rounded to 4, and needs 44 + 4 = 48. In the second row 29.9 - 29.2 rounds
    // to 1, giving 45, and 29.9 - 29.6 rounds to 0.
    const Case cases[] = {
        {"short texts",
         3,
         {200, 200, 200},
         {textCell(40), textCell(60), textCell(30), textCell(50), textCell(20), textCell(35)},
         {{50, 60, 35}, {20, 20}}},
        {"a wide column wraps at its maximum",
         2,
         {200, 200},
         {textCell(350), textCell(30), textCell(80), textCell(40)},
         {{200, 40}, {40, 20}}},
        {"a trailing partial row is ignored",
         2,
         {200, 200},
         {textCell(10), textCell(10), textCell(10), textCell(10), textCell(500)},
         {{10, 10}, {20, 20}}},
        {"an infinite height counts as the default row height",
         2,
         {200, 200},
         {fixedCell(10, qInf()), fixedCell(10, 30), fixedCell(10, 20), fixedCell(10, 20)},
         {{10, 10}, {44, 20}}},
        {"cells lower to the lowest first baseline of their row, in whole pixels",
         3,
         {200, 200, 200},
         {baselineCell(44, 29.4), baselineCell(48, 33), textCell(10), baselineCell(44, 29.2), baselineCell(44, 29.9),
          baselineCell(44, 29.6)},
         {{10, 10, 10}, {48, 45}, {4, 0, 0, 1, 0, 0}}},
        {"no columns", 0, {}, {textCell(10)}, {{}, {}}},
        {"fewer cells than a row", 3, {200, 200, 200}, {textCell(10)}, {{0, 0, 0}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 44 is the default row height, used here for the cell of infinite height.
        EXPECT_EQ(TableLayout::measure(c.columns, c.maxWidths, 44, c.cells), c.expected);
    }
}

TEST(TableLayoutTest, CellsAreOfferedExactlyTheirSlots) {
    const TableLayout::CacheData cache{{50, 60}, {20, 44}};
    const std::vector<QRectF> rects = TableLayout::cellRects(2, cache, QPointF(5, 7));
    // Each slot starts where the previous ones end, counted from the origin: the second column at
    // 5 + 50 and the second row at 7 + 20.
    const std::vector<QRectF> expected{{5, 7, 50, 20}, {55, 7, 60, 20}, {5, 27, 50, 44}, {55, 27, 60, 44}};
    EXPECT_EQ(rects, expected);
}

TEST(TableLayoutTest, LaysOutWidgetCells) {
    QWidget table;
    auto* layout = new TableLayout(2, {100, 100}, 44, &table);
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QWidget(&table);
        // The cells are 30, 40, 50 and 60 wide, so the columns come to 50 and 60 and the two rows
        // to 40.
        cell->setFixedSize(30 + 10 * i, 20);
        layout->addWidget(cell);
    }
    EXPECT_EQ(layout->sizeHint(), QSize(50 + 60, 40));
    layout->setGeometry(QRect(0, 0, 110, 40));
    EXPECT_EQ(layout->itemAt(3)->geometry().topLeft(), QPoint(50, 20));
}

TEST(EdgeBorderTest, BandsLieInsideAlongTheListedEdges) {
    const EdgeBorder border{1, {EdgeBorder::Edge::bottom, EdgeBorder::Edge::trailing}};
    const QList<QRectF> bands = border.bands(QRectF(0, 0, 100, 40));
    // Bands come in the order the edges are listed and each runs the full side, so the two share
    // the corner pixel at (99, 39).
    EXPECT_EQ(bands, (QList<QRectF>{QRectF(0, 39, 100, 1), QRectF(99, 0, 1, 40)}));
    const EdgeBorder none{1, {}};
    EXPECT_TRUE(none.path(QRectF(0, 0, 10, 10)).isEmpty());
    const QList<QRectF> topLeading = EdgeBorder{2, {EdgeBorder::Edge::top, EdgeBorder::Edge::leading}}.bands({0, 0, 10, 8});
    EXPECT_EQ(topLeading, (QList<QRectF>{QRectF(0, 0, 10, 2), QRectF(0, 0, 2, 8)}));
}

TEST(SizeTrackerTest, ReportsOnShowAndOnChangesOnlyAndAgainWhenShownAgain) {
    QWidget widget;
    widget.resize(100, 50);
    QList<QSize> sizes;
    QList<int> widths;
    new SizeTracker(&widget, [&](QSize size) { sizes << size; });
    SizeTracker::onWidthChange(&widget, [&](int width) { widths << width; });
    widget.show();
    widget.resize(100, 80);
    // Resizing to the current size changes nothing and must add no report.
    widget.resize(100, 80);
    widget.resize(120, 80);
    // Hiding reports nothing, but the next show repeats the last size, which is why 120 by 80 is
    // expected twice.
    widget.hide();
    widget.show();
    EXPECT_EQ(sizes, (QList<QSize>{{100, 50}, {100, 80}, {120, 80}, {120, 80}}));
    EXPECT_EQ(widths, (QList<int>{100, 100, 120, 120})) << "a change of height alone reports the width again";
}

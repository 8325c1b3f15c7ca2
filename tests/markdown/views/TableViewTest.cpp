/*
 * Checks the table view from the layout of its columns to its actions and its accessibility. Most
 * tests render markdown into a document view, let the queued width reports settle and then read
 * the grid's cached layout; a few build a table alone to control its block, context or reported
 * width. Column widths depend on the reported width, which in turn follows from the grid they
 * produce, so sizes may only be read after settling. The rest covers expanding, copying and
 * downloading, the reuse of cell views, fading, shared baselines and keyboard movement.
 */
#include "RecordingListener.h"
#include "ViewTestSupport.h"

#include "markdown/transition/FadeInTextView.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "markdown/ui/table/TableActionButton.h"
#include "markdown/ui/table/TableCellView.h"
#include "markdown/ui/table/TableGrid.h"
#include "markdown/ui/table/TableView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <numeric>
#include <optional>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Document width that shown() gives its views; the expected scroll range of the wide table is
// worked out from it.
constexpr int kWidth = 480;

// Lets the queued width reports run until they stop (a bound keeps a runaway loop from hanging
// the test; the loop's end is what the tests check).
void settle() {
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
}

// Returns a document view that is on screen and settled. The caller owns it and must keep it alive
// while using any table or cell taken from it.
std::unique_ptr<DocumentView> shown(const QString& markdown, std::shared_ptr<MarkdownListener> listener = nullptr) {
    auto view = std::make_unique<DocumentView>(render(markdown), viewConfig(), std::move(listener));
    view->resize(kWidth, view->heightForWidth(kWidth));
    view->show();
    settle();
    // The first height was computed before the width reports ran. Columns may have changed since
    // and cells wrapped differently, so the height is asked for again and the layout settles once
    // more.
    view->resize(kWidth, view->heightForWidth(kWidth));
    settle();
    return view;
}

// The table is expected as the first block. The cast gives null when that block is another kind of
// view, so callers assert on the result before using it.
TableView* tableIn(const DocumentView& view) {
    return qobject_cast<TableView*>(view.blockView()->viewAt(0));
}

// Returns a copy, so widths taken earlier can still be compared after the table has been laid out
// again.
std::vector<qreal> columnWidths(const TableView& table) {
    return table.grid()->tableLayout()->cache().columnWidths;
}

// The width the cell would like if nothing limited it, which a column should get as long as it
// stays below its maximum.
qreal idealWidth(const TableCellView& cell) {
    return cell.sizeHint().width();
}

}  // namespace

TEST(TableViewTest, NarrowColumnsTakeTheirWidestCellAndTheGridDoesNotScroll) {
    auto view = shown(QStringLiteral("| Name | Rate | Speed |\n|---|---:|---|\n| SGD | 0.1 | slow |\n| Adam | 0.001 | a bit faster |"));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 3);
    const std::vector<qreal> widths = columnWidths(*table);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        qreal widest = 0;
        // Row -1 is the header row in cellAt(), so the header text counts towards the widest cell
        // like any other.
        for (int r = -1; r < table->bodyRowCount(); ++r)
            widest = std::max(widest, idealWidth(*table->cellAt(r, c)));
        // One-line text, the spacer's 8 points and 12 points of inset on both sides.
        EXPECT_EQ(widths[size_t(c)], widest);
        // Insets and spacer alone would make up this width, so a strictly larger one proves that
        // the text was measured as well.
        EXPECT_GT(widest, 2 * TableCellView::kInset + TableCellView::kSpacerMinLength);
    }
    const int gridWidth = table->grid()->width();
    // Column widths are fractional. The grid rounds their sum up once, not each column, so no
    // column loses part of a pixel.
    EXPECT_EQ(gridWidth, int(std::ceil(std::accumulate(widths.begin(), widths.end(), 0.0))));
    EXPECT_LT(gridWidth, table->scrollArea()->viewport()->width());
    EXPECT_EQ(table->scrollArea()->horizontalScrollBar()->maximum(), 0);
    // While the table is closed its height is the grid's alone, with no room set aside for the row
    // of actions.
    EXPECT_EQ(table->height(), table->grid()->height());
}

TEST(TableViewTest, LongCellsWrapAtTheColumnMaximumAndWideTablesScroll) {
    const QString longText = QStringLiteral("a rather long cell text that cannot fit on one line of two hundred points");
    auto view = shown(QStringLiteral("| Key | Value |\n|---|---|\n| a | %1 |\n| b | short |").arg(longText));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    const std::vector<qreal> widths = columnWidths(*table);
    // The grid's own width becomes the share, so the column ends at the default maximum.
    EXPECT_EQ(widths[1], TableView::kDefaultMaxColumnWidth);
    EXPECT_LT(widths[0], TableView::kDefaultMaxColumnWidth);
    const TableLayout::CacheData& cache = table->grid()->tableLayout()->cache();
    // The cached row heights count the header as row 0, so row 1 holds the wrapped text and row 2
    // the short one.
    EXPECT_GT(cache.rowHeights[1], cache.rowHeights[2]);
    // The other cell of the wrapped row fills the same height.
    EXPECT_EQ(table->cellAt(0, 0)->height(), table->cellAt(0, 1)->height());

    // Six columns that all want more than the maximum, so the grid must become wider than the
    // document.
    QString wide = QStringLiteral("| A | B | C | D | E | F |\n|---|---|---|---|---|---|\n|");
    for (int c = 0; c < 6; ++c)
        wide += QLatin1Char(' ') + longText + QStringLiteral(" |");
    auto wideView = shown(wide);
    TableView* wideTable = tableIn(*wideView);
    ASSERT_NE(wideTable, nullptr);
    for (qreal width : columnWidths(*wideTable))
        EXPECT_EQ(width, TableView::kDefaultMaxColumnWidth);
    EXPECT_EQ(wideTable->grid()->width(), 6 * int(TableView::kDefaultMaxColumnWidth));
    // The table keeps the document's width; the grid scrolls inside it.
    EXPECT_EQ(wideTable->width(), kWidth);
    // Six columns of 200 make a grid of 1200; in a document of 480 that leaves 720 to scroll.
    EXPECT_EQ(wideTable->scrollArea()->horizontalScrollBar()->maximum(), 6 * 200 - kWidth);
}

TEST(TableViewTest, MaximaAreTheLargerOfTheDefaultAndTheShareOfTheReportedWidth) {
    struct Case {
        const char* name;
        int columns;
        qreal reported;
        qreal maximum;
    };
    // The share is the reported width divided by the columns: 900 over three gives 300, which
    // beats the default of 200, while 900 over six gives 150, which does not. A width of 0 stands
    // for the time before any report.
    const Case cases[] = {
        {"before any report", 3, 0, 200},
        {"three columns in 900", 3, 900, 300},
        {"six columns in 900", 6, 900, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkdownRenderable::Table block;
        for (int i = 0; i < c.columns; ++i)
            block.headers.append(AttributedString(QStringLiteral("h")));
        // The table is never shown, so no layout sends reports of its own and the one made here
        // alone decides the maxima.
        TableView table(MarkdownContext::defaultContext(), nullptr);
        table.setBlock(block);
        table.reportWidth(c.reported);
        EXPECT_EQ(table.actualColumnMaxWidths(), std::vector<qreal>(size_t(c.columns), c.maximum));
    }
}

TEST(TableViewTest, WidthReportsStopOnceNoColumnChangesInWholePixels) {
    const QString longText = QStringLiteral("a long cell that keeps growing with the share it is given by the width");
    // One arg() call replaces both places marked %1, so two columns hold the long text and compete
    // for the width while the third stays narrow.
    auto view = shown(QStringLiteral("| A | B | C |\n|---|---|---|\n| %1 | %1 | x |").arg(longText));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    const int rounds = table->widthRounds();
    // The area's width, then the grid's own width after each change: a handful of rounds at most.
    EXPECT_LE(rounds, 6);
    const std::vector<qreal> settled = columnWidths(*table);

    // Reports that move the maxima by less than a pixel, or not past any cell, change nothing.
    table->reportWidth(table->scrollWidth() + 0.4);
    table->reportWidth(table->grid()->width());
    settle();
    EXPECT_EQ(table->widthRounds(), rounds);
    EXPECT_EQ(columnWidths(*table), settled);

    // A wider area widens the long columns once more and settles again.
    view->resize(900, view->heightForWidth(900));
    settle();
    EXPECT_GT(table->widthRounds(), rounds);
    EXPECT_LE(table->widthRounds(), rounds + 6);
    const int after = table->widthRounds();
    // Settling a second time without any change must add no round; a count that still rose would
    // mean the reports feed themselves.
    settle();
    EXPECT_EQ(table->widthRounds(), after);
}

TEST(TableViewTest, CopyWithoutAListenerPutsTheTableOnTheClipboardAndOffersNoDownload) {
    // A known text goes in first, so what is found after the click cannot be left over from an
    // earlier test.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto view = shown(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->isExpanded());
    // A click on the grid's area opens the actions, and the same click further down closes them
    // again.
    QTest::mouseClick(table->scrollArea()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(table->isExpanded());
    settle();
    EXPECT_TRUE(table->copyButton()->isVisible());
    EXPECT_FALSE(table->downloadButton()->isVisible());
    // Opening adds the spacing and one button's height below the grid; the grid itself keeps its
    // size.
    EXPECT_EQ(table->height(), table->grid()->height() + TableView::kActionRowSpacing + TableActionButton::kSize);

    QTest::mouseClick(table->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), table->markdownForActions());
    // Comparing with markdownForActions() alone would also pass if both were empty, so the start
    // of the text is checked too.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("| a")));
    EXPECT_TRUE(table->copyButton()->isFilled());

    QTest::mouseClick(table->scrollArea()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(table->isExpanded());
}

TEST(TableViewTest, AListenerTakesCopyAndDownloadAndTheClipboardStaysAsItWas) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto listener = std::make_shared<RecordingListener>();
    auto view = shown(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"), listener);
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    // Opens the actions directly, since the click that does so is covered by the test without a
    // listener.
    table->toggleExpanded();
    settle();
    EXPECT_TRUE(table->downloadButton()->isVisible());
    QTest::mouseClick(table->copyButton(), Qt::LeftButton);
    QTest::mouseClick(table->downloadButton(), Qt::LeftButton);
    // The listener is called from pool threads, so the reports may come late and in either order.
    // Waiting for both and then sorting makes the comparison independent of that order, with
    // "copy:" before "download:".
    ASSERT_TRUE(listener->waitForEvents(2));
    QStringList events = listener->events();
    events.sort();
    const QString markdown = table->markdownForActions();
    EXPECT_EQ(events, (QStringList{QStringLiteral("copy:") + markdown, QStringLiteral("download:") + markdown}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(TableViewTest, WithoutAControllerAClickShowsNoActions) {
    MarkdownRenderable::Table block{QStringLiteral("0"), {AttributedString(QStringLiteral("a"))},
                                    {{AttributedString(QStringLiteral("1"))}}, QStringLiteral("| a |\n|---|\n| 1 |\n")};
    // The second argument is null here. That is not the same as a document view without a
    // listener, whose table does open on a click and copies by itself.
    TableView table(MarkdownContext::defaultContext(), nullptr);
    table.setBlock(block);
    table.resize(300, table.sizeHint().height());
    table.show();
    settle();
    QTest::mouseClick(table.scrollArea()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(table.isExpanded());
    EXPECT_FALSE(table.actionRow()->isVisible());
}

TEST(TableViewTest, ATableWithoutItsMarkdownHandsOutItsShownCells) {
    MarkdownRenderable::Table block{QStringLiteral("0"),
                                    {AttributedString(QStringLiteral("a|b")), AttributedString(QStringLiteral("c"))},
                                    {{AttributedString(QStringLiteral("1")), AttributedString(QStringLiteral("2"))}},
                                    QString()};
    TableView table(MarkdownContext::defaultContext(), nullptr);
    table.setBlock(block);
    // The text is put together from the cells: the pipe inside the first heading is escaped, or it
    // would split that heading into two columns when read back.
    EXPECT_EQ(table.markdownForActions(), QStringLiteral("| a\\|b | c |\n| --- | --- |\n| 1 | 2 |\n"));
}

TEST(TableViewTest, CellsKnowTheirPlaceAndKeepTheirViewsWhileTheTableGrows) {
    auto view = shown(QStringLiteral("| a | b | c | d |\n|---|---|---|---|\n| 1 | 2 | 3 | 4 |\n| 5 | 6 | 7 | 8 |\n| 9 | 10 | 11 | 12 |"));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    // The description counts from one and includes the header, so row -1 is "Row 1" and body row 0
    // is "Row 2". Three body rows and the header make the total of 4.
    EXPECT_EQ(table->cellAt(-1, 1)->accessibleDescription(), QStringLiteral("Row 1 of 4, Column 2 of 4"));
    EXPECT_EQ(table->cellAt(0, 0)->accessibleDescription(), QStringLiteral("Row 2 of 4, Column 1 of 4"));

    // The address is kept to show that the growing table reuses the view of a cell that did not
    // change.
    TableCellView* kept = table->cellAt(2, 3);
    view->setDocument(render(QStringLiteral(
        "| a | b | c | d |\n|---|---|---|---|\n| 1 | 2 | 3 | 4 |\n| 5 | 6 | 7 | 8 |\n| 9 | 10 | 11 | 12 |\n| 13 | 14 | 15 | 16 |")));
    settle();
    EXPECT_EQ(tableIn(*view), table);
    EXPECT_EQ(table->cellAt(2, 3), kept);
    EXPECT_EQ(table->cellAt(3, 0)->contents().string(), QStringLiteral("13"));
    // The cell's own text is the same as before, but its total must still go from 4 to 5, so a new
    // row has to refresh the cells that were kept too.
    EXPECT_EQ(table->cellAt(0, 0)->accessibleDescription(), QStringLiteral("Row 2 of 5, Column 1 of 4"));
}

TEST(TableViewTest, CellsWithAFormulaAreParagraphsAndPlainCellsFadeInOnce) {
    MarkdownContext context;
    context.config = viewConfig(true);
    ManualAnimationClock clock;
    // The context keeps only a pointer to the clock. The clock is declared before the table, so it
    // outlives the table that uses it.
    context.clock = &clock;
    const RenderableDocument document = render(QStringLiteral("| a \\(y\\) | b |\n|---|---|\n| \\(x^2\\) | plain |"));
    TableView table(context, nullptr);
    table.setBlock(*document.renderables.front().as<MarkdownRenderable::Table>());
    table.resize(400, table.sizeHint().height());
    table.show();
    settle();
    EXPECT_NE(table.cellAt(0, 0)->paragraphView(), nullptr);
    // A formula in a heading is drawn too.
    EXPECT_NE(table.cellAt(-1, 0)->paragraphView(), nullptr);
    FadeInTextView* plain = table.cellAt(0, 1)->textView();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isFading());
    // Moves the clock by exactly the length of a fade over this many glyphs, then advances the
    // fade by hand, so the test need not wait for a frame.
    clock.advance(plain->config().totalDuration(plain->glyphCount()));
    plain->advanceFade();
    EXPECT_FALSE(plain->isFading());
    // Text that arrives later in a cell already shown appears at once.
    const RenderableDocument grown =
        render(QStringLiteral("| a \\(y\\) | b |\n|---|---|\n| \\(x^2\\) | plain and more |"));
    // The fade belongs to a cell's first appearance: the same text view stays, takes the longer
    // text and must not start fading again.
    table.setBlock(*grown.renderables.front().as<MarkdownRenderable::Table>());
    EXPECT_EQ(table.cellAt(0, 1)->textView(), plain);
    EXPECT_FALSE(plain->isFading());
}

// Chinese falls back to a CJK font taller than the Latin one, which lowers its baseline: the
// cells of a row line up on their first baselines, whatever script or kind of cell they hold.
TEST(TableViewTest, TheCellsOfARowShareTheirFirstBaseline) {
    struct Case {
        const char* name;
        const char* markdown;
    };
    const Case cases[] = {
        {"Latin and Chinese", "| 优化器 | Rate | 速度 |\n|---|---|---|\n| SGD | 0.1 | 慢 |\n| 快速 fast | Adam | 0.001 |"},
        {"cells with formulas", "| 函数 | Derivative |\n|---|---|\n| 指数 \\(e^x\\) | itself |\n| \\(x^n\\) | 不变 |"},
        {"a wrapping Chinese cell",
         "| 说明 | Note |\n|---|---|\n| 适合在笔记本电脑上运行，响应快，但在长文档和复杂推理上表现一般，需要更多的显存和时间 | "
         "fast |"},
        {"an empty cell", "| a | 中 |\n|---|---|\n|  | 慢 |"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto view = shown(QString::fromUtf8(test.markdown));
        TableView* table = tableIn(*view);
        ASSERT_NE(table, nullptr);
        const int columns = table->columnCount();
        for (int row = -1; row < table->bodyRowCount(); ++row) {
            SCOPED_TRACE(row);
            // The first cell with text sets the row's baseline and the later ones are held against
            // it; it is reset for each row.
            std::optional<qreal> shared;
            for (int column = 0; column < columns; ++column) {
                const TableCellView* cell = table->cellAt(row, column);
                ASSERT_NE(cell, nullptr);
                // An empty cell has no text whose baseline could be compared.
                if (cell->contents().isEmpty())
                    continue;
                qreal baseline = 0;
                // A cell holds either a plain text view or, with a formula, a paragraph view. Both
                // baselines are mapped to the table's coordinates, because the views may start at
                // different heights within their row. For a paragraph the first line is used.
                if (const FadeInTextView* text = cell->textView())
                    baseline = text->mapTo(table, QPoint()).y() + text->firstBaseline();
                else
                    baseline = cell->paragraphView()->mapTo(table, QPoint()).y() + cell->paragraphView()->baselineAt(0);
                if (!shared)
                    shared = baseline;
                else
                    EXPECT_NEAR(baseline, *shared, 0.5) << "column " << column;
            }
        }
    }
}

// To a screen reader the table is a table named by its headings: its cells row by row, the header
// row its row 0, each body cell with its column's header, an inline formula read as its source in
// the cell's text.
TEST(TableViewTest, AScreenReaderReadsATableWithItsHeadersAndFormulasAsTheirSource) {
    auto view = shown(QStringLiteral("| Name | Formula |\n|---|---|\n| energy | \\(E=mc^2\\) |\n| speed | fast |"));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    // Assistive tools get the table through this interface, so the test asks for it as they would
    // instead of looking at the widgets.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    QAccessibleTableInterface* grid = accessible->tableInterface();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Table: Name, Formula"));
    // The header counts as a row here: one header and two body rows give 3, and with two columns
    // there are 6 children.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->columnDescription(1), QStringLiteral("Formula"));
    ASSERT_EQ(accessible->childCount(), 6);
    EXPECT_EQ(accessible->child(0)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(accessible->child(0)->text(QAccessible::Name), QStringLiteral("Name"));
    EXPECT_EQ(accessible->child(0)->tableCellInterface()->rowIndex(), 0);
    EXPECT_EQ(grid->cellAt(0, 1), accessible->child(1));

    // Row 1 here is body row 0 of the view, because this interface gives the header row 0 where
    // the view's own cellAt() uses -1.
    QAccessibleInterface* formula = grid->cellAt(1, 1);
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->role(), QAccessible::Cell);
    EXPECT_EQ(formula->text(QAccessible::Name), QStringLiteral("E=mc^2"));
    EXPECT_EQ(formula->parent()->object(), table);
    // Children are listed row by row, so the index is row times columns plus column: 1 * 2 + 1 =
    // 3.
    EXPECT_EQ(accessible->indexOfChild(formula), 3);
    QAccessibleTableCellInterface* cell = formula->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 1);
    EXPECT_EQ(cell->columnIndex(), 1);
    const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.front()->text(QAccessible::Name), QStringLiteral("Formula"));
    EXPECT_EQ(grid->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("speed"));
}

// The table takes the keys itself, never an area inside it that it does not list: a screen reader
// follows the cell they are on, which the arrows move, and which is one of the table's children.
TEST(TableViewTest, TheKeysGoToTheTableAndTheArrowsMoveTheCellAScreenReaderFollows) {
    auto view = shown(QStringLiteral("| Name | Formula |\n|---|---|\n| energy | mass |\n| speed | fast |"));
    TableView* table = tableIn(*view);
    ASSERT_NE(table, nullptr);
    // The scroll area would otherwise be a stop of its own for the Tab key, and the arrows would
    // scroll it instead of moving the cell.
    EXPECT_EQ(table->scrollArea()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(table->focusPolicy() & Qt::TabFocus);
    table->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    // Reads the current cell the way a screen reader does, and checks each time that the cell is
    // among the table's children and reports itself as focused.
    const auto focusedCell = [&] {
        QAccessibleInterface* cell = accessible->focusChild();
        EXPECT_NE(cell, nullptr);
        EXPECT_GE(accessible->indexOfChild(cell), 0) << "a cell the table does not list";
        EXPECT_TRUE(cell->state().focused);
        return cell != nullptr ? cell->text(QAccessible::Name) : QString();
    };
    // Before any key is pressed, the current cell is the first one of the header row.
    EXPECT_EQ(focusedCell(), QStringLiteral("Name"));
    // The moves build on each other, each starting where the last one ended. Arrows stop at the
    // edges, so a second Right stays on "mass" and a second Down on "fast". Home goes to the start
    // of the row, while Ctrl with Home or End goes to the first or last cell of the whole table.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* cell;
    } moves[] = {
        {Qt::Key_Down, {}, "energy"},  {Qt::Key_Right, {}, "mass"},  {Qt::Key_Right, {}, "mass"},
        {Qt::Key_Down, {}, "fast"},    {Qt::Key_Down, {}, "fast"},   {Qt::Key_Home, {}, "speed"},
        {Qt::Key_End, Qt::ControlModifier, "fast"}, {Qt::Key_Home, Qt::ControlModifier, "Name"}, {Qt::Key_Up, {}, "Name"},
    };
    for (const auto& move : moves) {
        // The keys are sent to the table itself, which has to handle them without passing the
        // focus to a cell's widget.
        QTest::keyClick(table, move.key, move.modifiers);
        EXPECT_EQ(focusedCell(), QString::fromLatin1(move.cell)) << QKeySequence(move.key | move.modifiers).toString().toStdString();
    }
}

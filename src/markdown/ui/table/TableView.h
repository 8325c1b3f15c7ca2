#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"

#include <QHash>
#include <QWidget>

#include <chrono>
#include <map>
#include <utility>
#include <vector>

class QScrollArea;
class QVariantAnimation;

namespace vontel::markdown {

class TableActionButton;
class TableCellView;
class TableGrid;

// One table: the header row and the body rows in an outlined grid (TableGrid) inside an area that
// scrolls sideways without bars (sidewaysOffset: Shift with the wheel, a horizontal wheel, a
// touchpad), so a wide table never widens the document. Every column is as
// wide as its widest cell's one-line text, up to its maximum: 200 points, or the equal share of the
// last width reported (the area's width, then the grid's own width after every change of its size),
// whichever is larger. Inside a document view a click on the table shows or hides the actions
// below it: copy, and download when the host's listener can take it. Cells keep their views (and
// their fade) by row and column while the table grows. Main thread only.
class TableView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kDefaultMaxColumnWidth = 200;
    static constexpr int kActionRowSpacing = 8;
    static constexpr std::chrono::milliseconds kExpandDuration{200};
    static constexpr std::chrono::milliseconds kCopyPressDuration{200};
    static constexpr std::chrono::milliseconds kCopyReleaseDuration{250};

    TableView(const MarkdownContext& context, QWidget* parent);
    ~TableView() override;

    void setBlock(const MarkdownRenderable::Table& table);
    // Per-column maxima; a column without an entry uses kDefaultMaxColumnWidth.
    void setColumnMaxWidths(const QHash<int, qreal>& widths);

    int columnCount() const;
    int bodyRowCount() const;
    // The maximum width of every column now.
    std::vector<qreal> actualColumnMaxWidths() const;
    qreal scrollWidth() const { return m_scrollWidth; }
    // A width report from the scrolling area or from the grid. A report that changes no column
    // width in whole pixels ends the exchange between the reports and the grid's size.
    void reportWidth(qreal width);
    // Rounds in which a report changed the grid's column widths.
    int widthRounds() const { return m_widthRounds; }

    bool isExpanded() const { return m_expanded; }
    // Shows or hides the actions; only inside a document view (with a controller).
    void toggleExpanded();
    // Hands the table's Markdown to the host's listener; without one, puts it on the clipboard.
    void copy();
    // Hands the table's Markdown to the host's listener (the button exists only with one).
    void download();
    // The Markdown the actions hand out: the block's own, or, when it has none (a row of the
    // wrong length), the shown cells printed as a table.
    QString markdownForActions() const;

    TableGrid* grid() const { return m_grid; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* actionRow() const { return m_actionRow; }
    TableActionButton* copyButton() const { return m_copyButton; }
    TableActionButton* downloadButton() const { return m_downloadButton; }
    // The header cell of a column (row -1) or a body cell.
    TableCellView* cellAt(int row, int column) const;
    // The cell the keyboard is on while the table has the focus: the arrows, Home and End move it.
    TableCellView* currentCell() const;
    // What a screen reader calls the table: its column headings.
    QString accessibleTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildGrid(int columnCount);
    void applyColumnMaxWidths();
    void placeChildren();
    void setActionsShown(bool shown);
    void playCopyFeedback();
    bool hasListener() const;

    const MarkdownContext& m_context;
    MarkdownRenderable::Table m_table;
    QHash<int, qreal> m_columnMaxWidths;
    qreal m_scrollWidth = 0;
    int m_areaWidth = -1;
    std::vector<qreal> m_appliedMaxWidths;
    int m_widthRounds = 0;
    bool m_expanded = false;
    int m_currentRow = -1;
    int m_currentColumn = 0;

    QScrollArea* m_scrollArea;
    TableGrid* m_grid = nullptr;
    std::map<std::pair<int, int>, TableCellView*> m_cells;
    QWidget* m_actionRow;
    TableActionButton* m_copyButton;
    TableActionButton* m_downloadButton;
    QVariantAnimation* m_rowFade;
    QVariantAnimation* m_copyScale;
    QPoint m_pressPosition;
};

}  // namespace vontel::markdown

/*
 * Shows a markdown table as a grid that scrolls sideways, with a row of copy and download buttons
 * that a click on the table folds out below it. A new block fills the cells, reusing those that
 * still fit, and then sets the column limits. These depend on the width last reported by the
 * scroll area or the grid, so a resize comes back through the event loop and may lay the columns
 * out again. Keys move a current cell, where row -1 is the header and body rows start at 0. The
 * table's height is the grid's plus, while unfolded, the button row's.
 */
#include "markdown/ui/table/TableView.h"

#include "markdown/ui/table/TableAccessible.h"

#include "kit/style/FocusRingOverlay.h"
#include "markdown/ui/layout/SidewaysWheel.h"
#include "markdown/ui/layout/SizeTracker.h"
#include "markdown/ui/table/TableActionButton.h"
#include "markdown/ui/table/TableCellView.h"
#include "markdown/ui/table/TableGrid.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include <QAccessible>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

// A press and release closer than this is a click, not a drag.
constexpr int kClickSlop = 4;

// Widths are compared after rounding, so that a change too small to see starts no new layout:
// 133.2 and 133.4 both become 133.
std::vector<long long> wholePixels(const std::vector<qreal>& widths) {
    std::vector<long long> result;
    result.reserve(widths.size());
    for (qreal width : widths)
        result.push_back(std::llround(width));
    return result;
}

// Makes the text fit in one markdown cell: attachment placeholders go, line breaks become spaces
// because a row is a single line, and pipes are escaped so they don't end the cell. Trimming comes
// last, to catch spaces the earlier steps leave at the ends.
QString markdownCell(const AttributedString& text) {
    QString cell = text.string();
    cell.remove(TextAttachment::kCharacter);
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    cell.replace(QLatin1String("|"), QLatin1String("\\|"));
    return cell.trimmed();
}

QString markdownRow(const QStringList& cells) {
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

}  // namespace

TableView::TableView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_scrollArea(new QScrollArea(this)),
      m_actionRow(new QWidget(this)),
      m_copyButton(new TableActionButton(TableActionButton::Icon::copy, m_actionRow)),
      m_downloadButton(new TableActionButton(TableActionButton::Icon::download, m_actionRow)),
      m_rowFade(new QVariantAnimation(this)),
      m_copyScale(new QVariantAnimation(this)) {
    // A static's initialiser runs once, so the factory is installed with the first table and not
    // again for later ones.
    static const bool accessibleInstalled = (QAccessible::installFactory(tableAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The table takes the keys, not its area: a screen reader meets the table and its cells, which
    // it lists, never the area between them.
    setFocusPolicy(Qt::StrongFocus);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid keeps the size its layout gives it and is not stretched to the area, so it can be
    // wider than the area and scroll. The hidden scroll bars still hold the offset.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->viewport()->installEventFilter(this);
    m_scrollArea->installEventFilter(this);
    // The area reports its width when it comes on screen and when its width changes; the grid
    // (below) also when only its height changed.
    new SizeTracker(m_scrollArea, [this](QSize size) {
        if (size.width() == m_areaWidth)
            return;
        m_areaWidth = size.width();
        // Queued, so the columns are not laid out again from within the resize that is being
        // delivered. The width is captured by value, and with the table as context the call is
        // dropped if the table is gone by then.
        QMetaObject::invokeMethod(this, [this, width = size.width()] { reportWidth(width); }, Qt::QueuedConnection);
    });

    auto* actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    actions->addWidget(m_copyButton);
    actions->addWidget(m_downloadButton);
    actions->addStretch(1);
    m_actionRow->hide();
    auto* rowOpacity = new QGraphicsOpacityEffect(m_actionRow);
    m_actionRow->setGraphicsEffect(rowOpacity);
    m_rowFade->setDuration(int(kExpandDuration.count()));
    m_rowFade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_rowFade, &QVariantAnimation::valueChanged, this,
            [rowOpacity](const QVariant& value) { rowOpacity->setOpacity(value.toReal()); });
    // The end of a fade-in arrives here too, hence the test; after a fade-out the row has to stay
    // visible until this point.
    connect(m_rowFade, &QVariantAnimation::finished, this, [this] {
        if (!m_expanded)
            m_actionRow->hide();
    });
    connect(m_copyScale, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_copyButton->setScale(value.toReal()); });
    connect(m_copyButton, &QAbstractButton::clicked, this, &TableView::copy);
    connect(m_downloadButton, &QAbstractButton::clicked, this, &TableView::download);
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] {
        const QColor tint = m_context.config.tableStyle.actionButtonColor.resolved(currentAppearance());
        m_copyButton->setTint(tint);
        m_downloadButton->setTint(tint);
    });
    const QColor tint = m_context.config.tableStyle.actionButtonColor.resolved(currentAppearance());
    m_copyButton->setTint(tint);
    m_downloadButton->setTint(tint);
    // Starts with a grid without columns, so the scroll area has its widget before the first block
    // arrives.
    rebuildGrid(0);
}

TableView::~TableView() = default;

int TableView::columnCount() const {
    return int(m_table.headers.size());
}

int TableView::bodyRowCount() const {
    return int(m_table.rows.size());
}

// The cells are children of the grid and die with it, so the map is emptied in the same step.
// Forgetting the applied widths makes the next call of applyColumnMaxWidths() go through on the
// new layout.
void TableView::rebuildGrid(int columns) {
    delete m_grid;
    m_cells.clear();
    m_appliedMaxWidths.clear();
    m_grid = new TableGrid(m_context, columns, nullptr);
    m_grid->setAutoFillBackground(false);
    m_scrollArea->setWidget(m_grid);
    // Has to follow setWidget(), which turns the background filling on again.
    m_scrollArea->widget()->setAutoFillBackground(false);
    // The grid's size changes the table's height, and its width is reported like the area's.
    new SizeTracker(m_grid, [this](QSize size) {
        updateGeometry();
        placeChildren();
        QMetaObject::invokeMethod(this, [this, width = size.width()] { reportWidth(width); }, Qt::QueuedConnection);
    });
}

// Replaces the contents. The grid survives as long as the number of columns stays the same, and a
// cell survives when its position and kind do, so a table that grows by a row keeps the widgets it
// already shows.
void TableView::setBlock(const MarkdownRenderable::Table& table) {
    const int columns = int(table.headers.size());
    if (!m_grid || columns != m_grid->columnCount())
        rebuildGrid(columns);
    // Stored before the cells are placed, since bodyRowCount() and the column widths below read
    // it.
    m_table = table;

    TableLayout* layout = m_grid->tableLayout();
    // Only the layout items are deleted here; the cell widgets stay alive in m_cells. The layout
    // is filled again from empty because the order of its items decides the position of each cell.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    std::map<std::pair<int, int>, TableCellView*> cells;
    const int rows = bodyRowCount();
    const auto place = [&](int row, int column, const AttributedString& text) {
        const TableCellView::Kind kind = TableCellView::kindOf(text);
        TableCellView* cell = nullptr;
        // A cell's kind is fixed when it is built, so text that gains or loses its attachments
        // needs a new cell. Reused cells leave m_cells, which leaves there just those to be
        // deleted.
        if (auto found = m_cells.find({row, column}); found != m_cells.end() && found->second->kind() == kind) {
            cell = found->second;
            m_cells.erase(found);
        } else {
            cell = new TableCellView(m_context, kind, row < 0, m_grid);
        }
        cell->setContents(text);
        // Positions are spoken from 1 with the header counted as a row: with three body rows the
        // header (-1) is row 1 of 4 and the last body row (2) is row 4 of 4.
        cell->setAccessibleDescription(
            MarkdownStrings::tablePositionDescription(row + 2, rows + 1, column + 1, columns));
        layout->addWidget(cell);
        cell->show();
        cells[{row, column}] = cell;
    };
    for (int c = 0; c < columns; ++c)
        place(-1, c, table.headers.at(c));
    for (int r = 0; r < rows; ++r) {
        // A row shorter than the header shows empty cells where it has none.
        for (int c = 0; c < columns; ++c)
            place(r, c, c < table.rows.at(size_t(r)).size() ? table.rows.at(size_t(r)).at(c) : AttributedString());
    }
    // What remains has lost its row or was replaced by a cell of the other kind.
    for (auto& [key, cell] : m_cells)
        delete cell;
    m_cells = std::move(cells);
    // Keeps the current cell inside a table that shrank; without body rows it moves to the header,
    // row -1.
    m_currentRow = std::min(m_currentRow, rows - 1);
    m_currentColumn = std::clamp(m_currentColumn, 0, std::max(0, columns - 1));
    // New text can change the columns even under the same limits, so the shortcut for unchanged
    // limits must not apply here.
    m_appliedMaxWidths.clear();
    applyColumnMaxWidths();
    m_downloadButton->setVisible(hasListener());
    updateGeometry();
}

void TableView::setColumnMaxWidths(const QHash<int, qreal>& widths) {
    m_columnMaxWidths = widths;
    applyColumnMaxWidths();
}

// Gives each column the larger of its own limit and an equal share of the width. At 600 wide with
// three columns the share is 200: a limit of 150 is raised to 200, while one of 280 stays and lets
// the table scroll.
std::vector<qreal> TableView::actualColumnMaxWidths() const {
    const int columns = columnCount();
    std::vector<qreal> result;
    if (columns < 1)
        return result;
    const qreal share = m_scrollWidth / columns;
    result.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        result.push_back(std::max(share, m_columnMaxWidths.value(c, kDefaultMaxColumnWidth)));
    return result;
}

// The area and the grid both report here, so m_scrollWidth holds whichever width came last.
void TableView::reportWidth(qreal width) {
    if (width == m_scrollWidth)
        return;
    m_scrollWidth = width;
    applyColumnMaxWidths();
}

// Hands the limits to the layout and activates it only if needed. It stops early when the limits
// are the same in whole pixels, and again when the new limits leave the columns as they were. The
// second check matters because the grid's new width is reported back and leads here again. The
// first round after a reset skips both checks.
void TableView::applyColumnMaxWidths() {
    if (m_grid == nullptr)
        return;
    const std::vector<qreal> maxima = actualColumnMaxWidths();
    if (!m_appliedMaxWidths.empty() && wholePixels(maxima) == wholePixels(m_appliedMaxWidths))
        return;
    TableLayout* layout = m_grid->tableLayout();
    const std::vector<long long> before = wholePixels(layout->cache().columnWidths);
    const bool first = m_appliedMaxWidths.empty();
    m_appliedMaxWidths = maxima;
    layout->setColumnMaxWidths(maxima);
    if (!first && wholePixels(layout->cache().columnWidths) == before)
        return;
    ++m_widthRounds;
    layout->activate();
}

// Prefers the source as written and otherwise builds a table from the cells, padding short rows.
// Headings A and B with a single cell x give "| A | B |", "| --- | --- |" and "| x |  |", each
// ending in a line break.
QString TableView::markdownForActions() const {
    if (!m_table.rawMarkdown.isEmpty())
        return m_table.rawMarkdown.toString();
    const int columns = columnCount();
    if (columns < 1)
        return {};
    QStringList lines;
    QStringList cells;
    for (const AttributedString& heading : m_table.headers)
        cells.append(markdownCell(heading));
    lines.append(markdownRow(cells));
    lines.append(markdownRow(QStringList(columns, QStringLiteral("---"))));
    for (const QList<AttributedString>& row : m_table.rows) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells.append(c < row.size() ? markdownCell(row.at(c)) : QString());
        lines.append(markdownRow(cells));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool TableView::hasListener() const {
    return m_context.controller && m_context.controller->listener();
}

// With a listener the text goes to the controller and the clipboard is left alone here; the
// feedback plays in both cases.
void TableView::copy() {
    const QString markdown = markdownForActions();
    if (hasListener())
        m_context.controller->onTableCopyTap(markdown);
    else
        QGuiApplication::clipboard()->setText(markdown);
    playCopyFeedback();
}

void TableView::download() {
    if (hasListener())
        m_context.controller->onTableDownloadTap(markdownForActions());
}

void TableView::playCopyFeedback() {
    m_copyButton->setFilled(true);
    const bool animate = !platform::AppearanceValue::reduceMotion();
    m_copyScale->stop();
    if (animate) {
        m_copyScale->setDuration(int(kCopyPressDuration.count()));
        m_copyScale->setEasingCurve(QEasingCurve::InOutCubic);
        // Starts from the scale as it is now, so a press during an earlier animation carries on
        // without a jump.
        m_copyScale->setStartValue(m_copyButton->scale());
        m_copyScale->setEndValue(TableActionButton::kPressedScale);
        m_copyScale->start();
    }
    // Every press schedules its own reset, which ends any feedback still showing.
    QTimer::singleShot(kCopyPressDuration, this, [this, animate] {
        m_copyButton->setFilled(false);
        m_copyScale->stop();
        // Uses the motion setting read at the press, so both halves match. The scale is still set
        // to 1, since an earlier animated press may have been stopped partway.
        if (!animate) {
            m_copyButton->setScale(1);
            return;
        }
        m_copyScale->setDuration(int(kCopyReleaseDuration.count()));
        m_copyScale->setStartValue(m_copyButton->scale());
        m_copyScale->setEndValue(1.0);
        m_copyScale->start();
    });
}

void TableView::toggleExpanded() {
    if (!m_context.controller)
        return;
    // Changed before the row is shown or hidden, because sizeHint() and the end of the fade both
    // read it.
    m_expanded = !m_expanded;
    setActionsShown(m_expanded);
}

void TableView::setActionsShown(bool shown) {
    // Checked again at each toggle, as a listener may have come or gone since the block was set.
    m_downloadButton->setVisible(hasListener());
    m_rowFade->stop();
    if (shown)
        m_actionRow->show();
    if (platform::AppearanceValue::reduceMotion()) {
        // An earlier fade may have been stopped partway, so full opacity is restored explicitly.
        static_cast<QGraphicsOpacityEffect*>(m_actionRow->graphicsEffect())->setOpacity(1);
        m_actionRow->setVisible(shown);
    } else {
        m_rowFade->setStartValue(shown ? 0.0 : 1.0);
        m_rowFade->setEndValue(shown ? 1.0 : 0.0);
        m_rowFade->start();
    }
    // The height changes at once, while the fade is still running.
    updateGeometry();
    placeChildren();
}

TableCellView* TableView::cellAt(int row, int column) const {
    const auto found = m_cells.find({row, column});
    return found != m_cells.end() ? found->second : nullptr;
}

TableCellView* TableView::currentCell() const { return cellAt(m_currentRow, m_currentColumn); }

QString TableView::accessibleTitle() const {
    QStringList headings;
    for (int c = 0; c < columnCount(); ++c) {
        if (TableCellView* header = cellAt(-1, c))
            headings.append(header->accessibleName());
    }
    return MarkdownStrings::tableName(headings);
}

// Arrows move by one cell, Home and End go to the ends of the row, and with Control also to the
// header or the last body row. Other keys go on to the base class. A key that would leave the
// table is still accepted and moves nothing.
void TableView::keyPressEvent(QKeyEvent* event) {
    int row = m_currentRow;
    int column = m_currentColumn;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Home:
        column = 0;
        row = control ? -1 : row;
        break;
    case Qt::Key_End:
        column = columnCount() - 1;
        row = control ? bodyRowCount() - 1 : row;
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    row = std::clamp(row, -1, bodyRowCount() - 1);
    // The inner maximum keeps the range valid without columns, where the upper bound would
    // otherwise be -1, below the lower.
    column = std::clamp(column, 0, std::max(0, columnCount() - 1));
    if (row == m_currentRow && column == m_currentColumn)
        return;
    m_currentRow = row;
    m_currentColumn = column;
    TableCellView* cell = currentCell();
    if (cell == nullptr)
        return;
    m_scrollArea->ensureWidgetVisible(cell, 0, 0);
    // The answer around scrolls the row into view as it does any control that takes the keys.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(cell, 0, 0);
    }
    // The keyboard focus itself stays on the table, so a screen reader has to be told which cell
    // is now current.
    if (QAccessible::isActive()) {
        QAccessibleEvent focused(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

QSize TableView::sizeHint() const {
    const QSize grid = m_grid != nullptr ? m_grid->tableLayout()->sizeHint() : QSize();
    const int actions = m_expanded ? kActionRowSpacing + TableActionButton::kSize : 0;
    return {grid.width(), grid.height() + actions};
}

void TableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void TableView::placeChildren() {
    // Taken from the layout's hint, as in sizeHint(), so the area is as tall as the grid and has
    // nothing to scroll vertically.
    const int gridHeight = m_grid != nullptr ? m_grid->tableLayout()->sizeHint().height() : 0;
    m_scrollArea->setGeometry(0, 0, width(), gridHeight);
    // The ring goes round the grid as drawn, which may be narrower than the row.
    const int gridWidth = m_grid != nullptr ? std::min(m_grid->width(), width()) : width();
    kit::FocusRingOverlay::setOutline(this, {.radius = TableGrid::kCornerRadius, .bounds = QRectF(0, 0, gridWidth, gridHeight)});
    m_actionRow->setGeometry(0, gridHeight + kActionRowSpacing, width(), TableActionButton::kSize);
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    // Clicks and wheel turns on the cells that no cell takes reach the area's viewport.
    if (watched == m_scrollArea->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            QScrollBar* bar = m_scrollArea->horizontalScrollBar();
            if (const std::optional<int> offset = sidewaysOffset(*wheel, bar->value(), bar->maximum())) {
                bar->setValue(*offset);
                wheel->accept();
            } else {
                // On to the answer, which scrolls up and down; the area would scroll nothing.
                wheel->ignore();
            }
            // Keeps the area from handling the turn itself; whether it travels on to the parents
            // depends on the accepted flag set above.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_pressPosition = mouse->globalPosition().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: 3 across and 1 down is still a click, 3 across
            // and 2 down is a drag. Neither press nor release is consumed here.
            if (mouse->button() == Qt::LeftButton &&
                (mouse->globalPosition().toPoint() - m_pressPosition).manhattanLength() <= kClickSlop)
                toggleExpanded();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vontel::markdown

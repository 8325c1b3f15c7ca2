/*
 * Presents a rendered table and its cells to assistive technology as an accessible table. The
 * factory at the end chooses an interface by the object's type, and the interfaces reach each
 * other through Qt's accessibility lookup rather than by holding pointers. Nothing about the
 * layout is stored: children, indexes and positions are worked out from the table view at every
 * query. The view numbers its header row -1 and its body rows from 0, while the accessible table
 * counts the header as row 0, so row numbers shift by one wherever they cross between the two.
 */
#include "markdown/ui/table/TableAccessible.h"

#include "markdown/ui/table/TableActionButton.h"
#include "markdown/ui/table/TableCellView.h"
#include "markdown/ui/table/TableView.h"

#include <QAccessibleWidget>

namespace vontel::markdown {

namespace {

// Accepts null, so callers can pass on a cell or table that wasn't found and answer "none" without
// a check of their own.
QAccessibleInterface* accessibleOf(QObject* object) {
    return object != nullptr ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

class TableViewAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableViewAccessible(TableView* table) : QAccessibleWidget(table, QAccessible::Table) {}

    TableView* table() const { return static_cast<TableView*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // Only the name is replaced; every other kind of text comes from the widget.
        if (t == QAccessible::Name)
            return table()->accessibleTitle();
        return QAccessibleWidget::text(t);
    }
    // While the table has the keys, the cell they are on is the focus a screen reader follows.
    QAccessibleInterface* focusChild() const override {
        return table()->hasFocus() ? accessibleOf(table()->currentCell()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to come before the conversion to void*: with two base classes, the table
        // interface lies at a different address from the object's start, and the caller reads the
        // pointer as exactly that type.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Children: the header row's cells, the body's row by row, then the action buttons shown.
    QList<QWidget*> children() const {
        // The order of this list defines the child indexes, so childCount(), child() and
        // indexOfChild() all go through it. With two columns and three body rows, all cells
        // present, the header takes 0 and 1, the body 2 to 7, and the first visible button 8.
        QList<QWidget*> list;
        const int columns = table()->columnCount();
        for (int row = -1; row < table()->bodyRowCount(); ++row) {
            for (int column = 0; column < columns; ++column) {
                // A position without a cell is left out, and the indexes after it move down by
                // one.
                if (TableCellView* cell = table()->cellAt(row, column))
                    list.append(cell);
            }
        }
        if (table()->actionRow()->isVisible()) {
            for (QWidget* button : {static_cast<QWidget*>(table()->copyButton()), static_cast<QWidget*>(table()->downloadButton())}) {
                if (button->isVisible())
                    list.append(button);
            }
        }
        return list;
    }
    int childCount() const override { return int(children().size()); }
    // value() gives null for an index out of range, which ends up as no child.
    QAccessibleInterface* child(int index) const override { return accessibleOf(children().value(index)); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? int(children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int columnCount() const override { return table()->columnCount(); }
    // The header row is the table's first row.
    int rowCount() const override { return table()->bodyRowCount() + 1; }
    // Row 0 asks the view for row -1, the header; row 2 asks for body row 1.
    QAccessibleInterface* cellAt(int row, int column) const override {
        return accessibleOf(table()->cellAt(row - 1, column));
    }
    QString columnDescription(int column) const override {
        TableCellView* header = table()->cellAt(-1, column);
        return header != nullptr ? header->accessibleName() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    // No selection is offered through this interface: the queries report nothing selected, and
    // requests to select or unselect are refused by returning false.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // There is nothing to update on a change, since no row, column or child is remembered here.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

class TableCellAccessible final : public QAccessibleWidget, public QAccessibleTableCellInterface {
public:
    // The role is fixed at construction; a cell that became a header later would keep its old one.
    TableCellAccessible(TableCellView* cell, bool header)
        : QAccessibleWidget(cell, header ? QAccessible::ColumnHeader : QAccessible::Cell) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The table lists its cells as direct children, so a cell must name the table as its parent,
    // whatever widgets lie between them. Otherwise walking up and walking down the tree would
    // disagree.
    QAccessibleInterface* parent() const override {
        if (TableView* view = tableView())
            return accessibleOf(view);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        TableView* view = tableView();
        s.focusable = true;
        // The keyboard focus is on the table, not on the cell, so the cell's state is derived from
        // the table's focus and current cell. This is the same condition by which the table's
        // focusChild() picks a cell.
        s.focused = view != nullptr && view->hasFocus() && view->currentCell() == widget();
        return s;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        TableView* view = tableView();
        const auto [row, column] = position();
        // A header cell, at row -1, has no header above it.
        if (view == nullptr || row < 0)
            return {};
        if (QAccessibleInterface* header = accessibleOf(view->cellAt(-1, column)))
            return {header};
        return {};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // The header row is the table's row 0, the body's rows follow it.
    int columnIndex() const override { return position().second; }
    int rowIndex() const override { return position().first + 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return accessibleOf(tableView()); }

private:
    // Searches the ancestors for the nearest table view; null when the cell isn't inside one,
    // which the callers have to handle.
    TableView* tableView() const {
        for (QObject* up = widget()->parent(); up != nullptr; up = up->parent()) {
            if (auto* view = qobject_cast<TableView*>(up))
                return view;
        }
        return nullptr;
    }
    // Finds the cell by comparing pointers across the header and body, in the view's own
    // numbering, where the header is row -1. The cost grows with the number of cells, and each
    // index query repeats the search.
    std::pair<int, int> position() const {
        TableView* view = tableView();
        if (view == nullptr)
            return {0, 0};
        for (int row = -1; row < view->bodyRowCount(); ++row) {
            for (int column = 0; column < view->columnCount(); ++column) {
                if (view->cellAt(row, column) == widget())
                    return {row, column};
            }
        }
        return {0, 0};
    }
};

} // namespace

// Returns a new interface for a table or a cell, and null for any other object, which leaves Qt
// free to ask its other factories.
QAccessibleInterface* tableAccessible(const QString&, QObject* object) {
    if (auto* table = qobject_cast<TableView*>(object))
        return new TableViewAccessible(table);
    if (auto* cell = qobject_cast<TableCellView*>(object))
        return new TableCellAccessible(cell, cell->isHeader());
    return nullptr;
}

} // namespace vontel::markdown

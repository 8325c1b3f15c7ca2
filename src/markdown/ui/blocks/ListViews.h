#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/blocks/SingleBlockView.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace vontel::markdown {

class BlockView;
class InsertionFade;
class ListRowLayout;
class StackLayout;

// A list's marker: an ordered list's number ("1.") in the ordered-list style, or an unordered
// list's bullet (a filled or hollow 4-point circle by nesting level) or task box (12 points,
// checked or not), drawn by us.
class ListMarkerView : public QWidget {
    Q_OBJECT

public:
    enum class Kind { number, filledCircle, hollowCircle, checkedBox, uncheckedBox };

    ListMarkerView(const MarkdownContext& context, QWidget* parent);
    void setNumber(int number);
    void setBullet(Kind kind);

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    // Where a number stands on its line, from the marker's top; bullets and boxes have no baseline.
    std::optional<qreal> baseline() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    const MarkdownContext& m_context;
    InsertionFade* m_fade;
    Kind m_kind = Kind::filledCircle;
    QString m_text;
};

// "List with N items, item I: text": what assistive technologies say for a list item.
QString markdownListAccessibilityLabel(const QString& text, int index, int length);

// Ordered and unordered lists: rows of a marker beside the item's first block (its middle on the
// block's first line), each followed by the item's other blocks, rows 8 points apart. Rows are
// kept by index, so a list that grows while streaming keeps its earlier rows.
class ListBlockView : public QWidget, public FirstLineGuided {
    Q_OBJECT

public:
    static constexpr int kRowSpacing = 8;
    static constexpr int kOrderedMarkerSpacing = 11;
    static constexpr int kUnorderedMarkerSpacing = 1;
    static constexpr int kBulletColumnWidth = 22;
    static constexpr int kIndentPerLevel = 8;

    enum class Kind { ordered, unordered };

    ListBlockView(Kind kind, const MarkdownContext& context, QWidget* parent);
    ~ListBlockView() override;

    void setItems(const ListItems& items, int nestedLevel = 0);

    int rowCount() const { return int(m_rows.size()); }
    ListMarkerView* markerAt(int row) const;
    QWidget* firstBlockAt(int row) const;
    BlockView* remainingBlocksAt(int row) const;

    qreal firstLineCenter() const override;
    std::optional<qreal> firstBaseline() const override;

private:
    // The width of a row: the view's less the indentation of its level.
    int innerWidth() const;
    struct Row {
        QWidget* row = nullptr;
        ListRowLayout* layout = nullptr;
        ListMarkerView* marker = nullptr;
        QWidget* first = nullptr;
        std::optional<MarkdownRenderable> firstBlock;
        BlockView* rest = nullptr;
    };

    Row makeRow();
    void updateRow(Row& row, int index, const MarkdownListItem& item, int count);
    void relayout();
    FirstLine firstRowLine() const;

    Kind m_kind;
    const MarkdownContext& m_context;
    StackLayout* m_layout;
    int m_nestedLevel = 0;
    std::vector<Row> m_rows;
};

class OrderedListView final : public ListBlockView {
    Q_OBJECT

public:
    OrderedListView(const MarkdownContext& context, QWidget* parent) : ListBlockView(Kind::ordered, context, parent) {}
};

class UnorderedListView final : public ListBlockView {
    Q_OBJECT

public:
    UnorderedListView(const MarkdownContext& context, QWidget* parent)
        : ListBlockView(Kind::unordered, context, parent) {}
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/layout/TableLayout.h"

#include <QWidget>

namespace vontel::markdown {

// The grid of a table: the cells edge to edge (header row first) in a TableLayout, sized to the
// layout; it paints the header background, a 1-point separator between neighbouring cells and the
// outline, all clipped to a rounded rectangle of radius 12. Main thread only.
class TableGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 12;
    static constexpr qreal kSeparatorWidth = 1;
    static constexpr qreal kDefaultRowHeight = 44;

    TableGrid(const MarkdownContext& context, int columnCount, QWidget* parent);

    TableLayout* tableLayout() const { return m_layout; }
    int columnCount() const { return m_columnCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MarkdownContext& m_context;
    int m_columnCount;
    TableLayout* m_layout;
};

}  // namespace vontel::markdown

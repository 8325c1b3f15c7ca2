#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/blocks/SingleBlockView.h"

#include <QWidget>

#include <vector>

namespace vontel::markdown {

class InsertionFade;
class ParagraphView;
class StackLayout;

// One level of a block quote: a nested level draws a rounded 3-point bar at its leading edge with
// its children 8 points to its right, 12 points apart; a text leaf is a line of plain text in
// the block-quote style. Children are kept by index, so a quote that grows keeps its rows.
class QuoteLevelView : public QWidget, public FirstLineGuided {
    Q_OBJECT

public:
    static constexpr int kBarWidth = 3;
    static constexpr int kBarSpacing = 8;
    static constexpr int kChildSpacing = 12;
    static constexpr int kLevelPadding = 4;
    static constexpr int kTextPadding = 4;

    QuoteLevelView(const MarkdownContext& context, QWidget* parent);

    void setItem(const BlockQuoteType& item);
    const BlockQuoteType& item() const { return m_item; }
    bool showsBar() const { return m_item.kind() == BlockQuoteType::Case::nested; }
    int childCount() const { return int(m_children.size()); }
    QuoteLevelView* childAt(int index) const;
    ParagraphView* text() const { return m_text; }

    QSize sizeHint() const override;
    qreal firstLineCenter() const override;
    std::optional<qreal> firstBaseline() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();

    const MarkdownContext& m_context;
    StackLayout* m_layout;
    BlockQuoteType m_item = BlockQuoteType::nested({});
    bool m_built = false;
    std::vector<QuoteLevelView*> m_children;
    ParagraphView* m_text = nullptr;
};

// A block quote: its tree's top level.
class BlockQuoteView final : public QuoteLevelView {
    Q_OBJECT

public:
    using QuoteLevelView::QuoteLevelView;
};

// A thematic break: a hairline in a 4-point frame with 8 points above and below.
class ThematicBreakView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 20;

    ThematicBreakView(const MarkdownContext& context, QWidget* parent);
    QSize sizeHint() const override { return {0, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InsertionFade* m_fade;
};

}  // namespace vontel::markdown

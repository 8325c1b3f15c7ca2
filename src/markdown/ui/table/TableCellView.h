#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/layout/TableLayout.h"

#include <QWidget>

namespace vontel::markdown {

class FadeInTextView;
class ParagraphView;

// One cell of a table: its text inset 12 points from every edge, followed by room for a spacer of
// at least 8 points. Text without attachments is plain text that fades in glyph by glyph when
// the cell is first shown (when text animates); text with attachments (formulas, citation pills)
// is a paragraph view (in the header too, so a formula in a heading is drawn rather than lost).
// Text sits at the top, lowered as far as its row needs to put every cell's first line on one
// baseline. The cell paints nothing else: the grid draws backgrounds and separators. Main thread
// only.
class TableCellView final : public QWidget, public RowBaselineCell {
    Q_OBJECT

public:
    static constexpr qreal kInset = 12;
    static constexpr qreal kSpacerMinLength = 8;

    enum class Kind { text, containsAttachment };

    TableCellView(const MarkdownContext& context, Kind kind, bool header, QWidget* parent);

    // Which kind a cell's text needs.
    static Kind kindOf(const AttributedString& text);
    Kind kind() const { return m_kind; }
    bool isHeader() const { return m_header; }

    void setContents(const AttributedString& text);
    const AttributedString& contents() const { return m_contents; }

    // Text on one line plus the spacer and both insets.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    std::optional<qreal> firstBaseline(int width) const override;
    void setBaselineShift(int shift) override;

    FadeInTextView* textView() const { return m_text; }
    ParagraphView* paragraphView() const { return m_paragraph; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF contentIdealSize() const;
    qreal contentHeight(qreal width) const;
    qreal contentWidthFor(qreal cellWidth) const;
    void placeContent();

    const MarkdownContext& m_context;
    Kind m_kind;
    bool m_header;
    AttributedString m_contents;
    FadeInTextView* m_text = nullptr;
    ParagraphView* m_paragraph = nullptr;
    int m_baselineShift = 0;
};

}  // namespace vontel::markdown

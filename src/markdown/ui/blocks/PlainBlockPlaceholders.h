#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/blocks/SingleBlockView.h"

#include <QWidget>

namespace vontel::markdown {

class ParagraphView;

// Stand-ins until the code block view (with highlighting and copy) and the table view (with
// measured columns) exist: each shows its block's text as plain, selectable, fixed-width text on
// a rounded background.
class PlainTextBlockPlaceholder : public QWidget, public FirstLineGuided {
    Q_OBJECT

public:
    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 10;
    static constexpr qreal kCornerRadius = 8;

    PlainTextBlockPlaceholder(const MarkdownContext& context, QWidget* parent);
    ParagraphView* text() const { return m_text; }
    qreal firstLineCenter() const override;

protected:
    void setText(const QString& text);
    void paintEvent(QPaintEvent* event) override;

private:
    const MarkdownContext& m_context;
    ParagraphView* m_text;
};

class PlainCodeBlockPlaceholder final : public PlainTextBlockPlaceholder {
    Q_OBJECT

public:
    using PlainTextBlockPlaceholder::PlainTextBlockPlaceholder;
    void setBlock(const MarkdownRenderable::CodeBlock& block);
};

class PlainTablePlaceholder final : public PlainTextBlockPlaceholder {
    Q_OBJECT

public:
    using PlainTextBlockPlaceholder::PlainTextBlockPlaceholder;
    // Shows the table as the Markdown it was printed back to.
    void setBlock(const MarkdownRenderable::Table& table);
};

// Stand-in for the display formula view: the formula drawn by the shared formula typesetter in the
// paragraph colour at 17 points, at the leading edge; a formula wider than the column scrolls
// sideways with the wheel, without a bar.
class PlainFormulaBlockPlaceholder final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kPointSize = 17;

    PlainFormulaBlockPlaceholder(const MarkdownContext& context, QWidget* parent);
    void setLatex(const QString& latex);
    const QString& latex() const { return m_latex; }
    QSize sizeHint() const override;
    int scrollOffset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF formulaSize() const;

    const MarkdownContext& m_context;
    QString m_latex;
    int m_offset = 0;
};

}  // namespace vontel::markdown

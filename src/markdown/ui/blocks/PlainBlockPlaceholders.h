#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/blocks/SingleBlockView.h"

#include <QWidget>

namespace vontel::markdown {

class ParagraphView;

// Stand-in until the code block view (with highlighting and copy) exists: shows its block's text
// as plain, selectable, fixed-width text on a rounded background.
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

}  // namespace vontel::markdown

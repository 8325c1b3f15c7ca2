#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/layout/FirstLine.h"

#include <QWidget>

namespace vontel::markdown {

// A block view that knows where its first line of text lies, so that a list marker beside it
// lines up with that line.
class FirstLineGuided {
public:
    virtual ~FirstLineGuided() = default;
    virtual qreal firstLineCenter() const = 0;
    virtual std::optional<qreal> firstBaseline() const { return std::nullopt; }
};

// Chooses, builds and updates the view of one block: paragraphs and headings as paragraph views
// (paragraphs with 5 points of line spacing), display formulas, lists, quotes, rules, code blocks
// and tables as their views.
namespace SingleBlockView {

// Extra line spacing of paragraphs; headings keep their text's own.
constexpr qreal kParagraphLineSpacing = 5;

QWidget* create(const MarkdownRenderable& block, const MarkdownContext& context, QWidget* parent);
// Refreshes a view made by create() for a block of the same case.
void update(QWidget* view, const MarkdownRenderable& block);
// Where a list marker beside the view lines up, with the view laid out at a size: its first line
// of text, or the middle of the view when it shows no text.
FirstLine firstLine(QWidget* view, int width, int height);

}  // namespace SingleBlockView

}  // namespace vontel::markdown

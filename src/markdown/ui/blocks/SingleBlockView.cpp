#include "markdown/ui/blocks/SingleBlockView.h"

#include "markdown/ui/blocks/BlockMathView.h"
#include "markdown/ui/blocks/BlockQuoteView.h"
#include "markdown/ui/blocks/ListViews.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "markdown/ui/table/TableView.h"
#include "markdown/utilities/Visitor.h"

namespace vontel::markdown {

QWidget* SingleBlockView::create(const MarkdownRenderable& block, const MarkdownContext& context, QWidget* parent) {
    QWidget* view = std::visit(
        Visitor{
            [&](const MarkdownRenderable::Heading&) -> QWidget* {
                auto* paragraph = new ParagraphView(&context, parent);
                paragraph->setHeading(true);
                return paragraph;
            },
            [&](const MarkdownRenderable::Paragraph&) -> QWidget* { return new ParagraphView(&context, parent); },
            [&](const MarkdownRenderable::Latex&) -> QWidget* { return new BlockMathView(context, parent); },
            [&](const MarkdownRenderable::OrderedList&) -> QWidget* { return new OrderedListView(context, parent); },
            [&](const MarkdownRenderable::UnorderedList&) -> QWidget* {
                return new UnorderedListView(context, parent);
            },
            [&](const MarkdownRenderable::CodeBlock&) -> QWidget* { return new CodeBlockView(context, parent); },
            [&](const MarkdownRenderable::Table&) -> QWidget* { return new TableView(context, parent); },
            [&](const MarkdownRenderable::ThematicBreak&) -> QWidget* { return new ThematicBreakView(context, parent); },
            [&](const MarkdownRenderable::BlockQuote&) -> QWidget* { return new BlockQuoteView(context, parent); },
        },
        block.value());
    // A new view starts at its parent's width rather than a default one: what it lays out while it
    // is filled is then what it keeps.
    if (parent != nullptr)
        view->resize(parent->width(), view->height());
    update(view, block);
    return view;
}

void SingleBlockView::update(QWidget* view, const MarkdownRenderable& block) {
    std::visit(Visitor{
                   [&](const MarkdownRenderable::Heading& heading) {
                       static_cast<ParagraphView*>(view)->setContents(heading.content, std::nullopt);
                   },
                   [&](const MarkdownRenderable::Paragraph& paragraph) {
                       static_cast<ParagraphView*>(view)->setContents(paragraph.content, kParagraphLineSpacing);
                   },
                   [&](const MarkdownRenderable::Latex& latex) {
                       static_cast<BlockMathView*>(view)->setFormula(latex.content, latex.source);
                   },
                   [&](const MarkdownRenderable::OrderedList& list) {
                       static_cast<ListBlockView*>(view)->setItems(list.items);
                   },
                   [&](const MarkdownRenderable::UnorderedList& list) {
                       static_cast<ListBlockView*>(view)->setItems(list.items, list.nestedLevel);
                   },
                   [&](const MarkdownRenderable::CodeBlock& code) {
                       static_cast<CodeBlockView*>(view)->setBlock(code);
                   },
                   [&](const MarkdownRenderable::Table& table) {
                       static_cast<TableView*>(view)->setBlock(table);
                   },
                   [&](const MarkdownRenderable::ThematicBreak&) {},
                   [&](const MarkdownRenderable::BlockQuote& quote) {
                       static_cast<BlockQuoteView*>(view)->setItem(quote.item.quoteType);
                   },
               },
               block.value());
}

FirstLine SingleBlockView::firstLine(QWidget* view, int width, int height) {
    if (const auto* paragraph = qobject_cast<ParagraphView*>(view))
        return paragraph->firstLine(width);
    if (const auto* guided = dynamic_cast<const FirstLineGuided*>(view))
        return {guided->firstLineCenter(), guided->firstBaseline()};
    return {height * 0.5, std::nullopt};
}

}  // namespace vontel::markdown

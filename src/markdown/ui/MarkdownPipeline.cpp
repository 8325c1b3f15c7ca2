#include "markdown/ui/MarkdownPipeline.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/MarkdownParseOption.h"

namespace vontel::markdown {

RenderableDocument renderMarkdown(const LaTexPreProcessor& preprocessor, const QString& text,
                                  const MarkdownRenderConfig& config) {
    const LatexMatchingSet rules(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
    // Display formulas, then inline ones (the pre-processor hides code once for both passes).
    const QString preprocessed = preprocessor.processWithinCellBudget(text, rules);
    return RenderableDocument{BlockConversion::convert(MarkdownTree::parseWithinCellBudget(preprocessed), config)};
}

}  // namespace vontel::markdown

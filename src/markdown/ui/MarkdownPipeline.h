#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/LaTexPreProcessor.h"

#include <QString>

namespace vontel::markdown {

// One snapshot to blocks: both LaTeX passes with all three rules, a plain cmark-gfm parse (no
// rewriting of unfinished markup) and block conversion. Any thread.
RenderableDocument renderMarkdown(const LaTexPreProcessor& preprocessor, const QString& text,
                                  const MarkdownRenderConfig& config);

}  // namespace vontel::markdown

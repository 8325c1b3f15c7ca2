/*
 * Turns Markdown source into a rendered document, or into its first paragraph's attributed text,
 * with default block spacing and text animation off unless the caller passes another config.
 */
#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/MarkdownPipeline.h"

#include <QString>

namespace vontel::markdown::testing {

inline MarkdownRenderConfig viewConfig(bool animate = false) {
    return MarkdownRenderConfig::defaultConfig()
        .withBlockSpacing(MarkdownRenderConfig::defaultBlockSpacing)
        .withShouldAnimateText(animate);
}

inline RenderableDocument render(const QString& markdown, const MarkdownRenderConfig& config = viewConfig()) {
    const LaTexPreProcessorImpl preprocessor;
    return renderMarkdown(preprocessor, markdown, config);
}

// The attributed text of a Markdown text's first block, which must be a paragraph.
inline AttributedString paragraph(const QString& markdown, const MarkdownRenderConfig& config = viewConfig()) {
    const RenderableDocument document = render(markdown, config);
    // The content is returned by value because the document that owns the block dies when this
    // call ends. The text must yield at least one block, since front() on an empty list is
    // undefined.
    return document.renderables.front().as<MarkdownRenderable::Paragraph>()->content;
}

}  // namespace vontel::markdown::testing

#pragma once

#include "markdown/citation/CitationCoder.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/MarkdownParseOption.h"
#include "markdown/parser/rewriters/MarkupPostParsingRewriter.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace vontel::markdown {

struct MarkdownParseOption {
    using LatexMatching = markdown::LatexMatching;

    // Repair unfinished markup at the end of the text after parsing.
    bool speculativeRewrite = false;
    // Which LaTeX delimiters the pre-processor rewrites; order and repetitions do not matter.
    QList<LatexMatching> latexMatchingRules;

    bool operator==(const MarkdownParseOption& other) const = default;
};

struct MarkdownParseResult {
    MarkdownNode document;
    // At least one rewriter replaced the document.
    bool speculativeRewritten = false;
};

// Turns Markdown text into a syntax tree. The futures run on the shared thread pool, whatever
// thread asks; their values are plain data that the asking thread may take over.
class MarkdownParser {
public:
    virtual ~MarkdownParser() = default;

    virtual QFuture<MarkdownParseResult> parse(const QString& text, const MarkdownParseOption& option) const = 0;

    // All three LaTeX rules, no rewriting; the document node.
    QFuture<MarkdownNode> parse(const QString& text) const;
    // parse(text), then block conversion with the configuration.
    QFuture<RenderableDocument> parse(const QString& text, const MarkdownRenderConfig& config) const;

    static MarkdownParseOption defaultOption();
};

// Pre-processes LaTeX, parses with cmark-gfm and, when asked, applies the rewriters for
// unfinished markup. Holds no state that one parse leaves for the next, so one instance may
// serve concurrent parses.
class MarkdownParserImpl final : public MarkdownParser {
public:
    MarkdownParserImpl();

    using MarkdownParser::parse;
    QFuture<MarkdownParseResult> parse(const QString& text, const MarkdownParseOption& option) const override;

    // The same work on the calling thread.
    MarkdownParseResult parseNow(const QString& text, const MarkdownParseOption& option) const;

    const LaTexPreProcessor& latexPreprocessor() const { return *m_core->latexPreprocessor; }

    // Display formulas first, then inline ones, with the given rules.
    static QString preprocess(const LaTexPreProcessor& preprocessor, const QString& text,
                              const LatexMatchingSet& rules);

private:
    struct Core {
        std::vector<std::unique_ptr<MarkupPostParsingRewriter>> rewriters;
        std::unique_ptr<LaTexPreProcessor> latexPreprocessor;

        MarkdownParseResult parse(const QString& text, const MarkdownParseOption& option) const;
    };

    // Shared with running parses, so a parser may go away while they finish.
    std::shared_ptr<const Core> m_core;
};

// The plain text of a Markdown string: all three LaTeX rules, a plain parse, then extraction.
QFuture<QString> markdownToPlainText(const QString& markdown, bool removeHeading,
                                     const CitationCoder& coder = CitationCoder::defaultCoder());
QString markdownToPlainTextNow(const QString& markdown, bool removeHeading,
                               const CitationCoder& coder = CitationCoder::defaultCoder());

}  // namespace vontel::markdown

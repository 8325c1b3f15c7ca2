/*
 * Takes text through LaTeX pre-processing, the Markdown parse and, on request, a chain of
 * rewriters that may replace the document. The convenience overloads of parse are continuations on
 * the virtual one, so a subclass supplies just that one. The rewriters and the pre-processor sit
 * in a core that is filled once in the constructor and then shared as const by running parses. The
 * plain-text functions take the same path without rewriters and end in extraction.
 */
#include "markdown/parser/MarkdownParser.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/rewriters/PartialStrongMarkupPostParsingRewriter.h"
#include "markdown/parser/rewriters/PartialTableMarkupPostParsingRewriter.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include <QtConcurrent/QtConcurrentRun>

namespace vontel::markdown {

namespace {

LatexMatchingSet allRules() {
    return LatexMatchingSet(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
}

}  // namespace

MarkdownParseOption MarkdownParser::defaultOption() {
    return MarkdownParseOption{false, QList<LatexMatching>(kAllLatexMatchings.begin(), kAllLatexMatchings.end())};
}

QFuture<MarkdownNode> MarkdownParser::parse(const QString& text) const {
    // Async launch: a parent that is already finished must not pull the work onto the caller's thread.
    return parse(text, defaultOption()).then(QtFuture::Launch::Async, [](const MarkdownParseResult& result) {
        return result.document;
    });
}

QFuture<RenderableDocument> MarkdownParser::parse(const QString& text, const MarkdownRenderConfig& config) const {
    // The configuration is captured by value, since the caller's reference may be gone by the time
    // the continuation runs.
    return parse(text).then(QtFuture::Launch::Async, [config](const MarkdownNode& document) {
        return RenderableDocument{BlockConversion::convert(document, config)};
    });
}

MarkdownParserImpl::MarkdownParserImpl() {
    auto core = std::make_shared<Core>();
    // The order counts: the table rewriter works on whatever document the strong rewriter left.
    core->rewriters.push_back(std::make_unique<PartialStrongMarkupPostParsingRewriter>());
    core->rewriters.push_back(std::make_unique<PartialTableMarkupPostParsingRewriter>());
    core->latexPreprocessor = std::make_unique<LaTexPreProcessorImpl>();
    m_core = std::move(core);
}

QFuture<MarkdownParseResult> MarkdownParserImpl::parse(const QString& text, const MarkdownParseOption& option) const {
    return QtConcurrent::run([core = m_core, text, option] { return core->parse(text, option); });
}

MarkdownParseResult MarkdownParserImpl::parseNow(const QString& text, const MarkdownParseOption& option) const {
    return m_core->parse(text, option);
}

QString MarkdownParserImpl::preprocess(const LaTexPreProcessor& preprocessor, const QString& text,
                                       const LatexMatchingSet& rules) {
    return preprocessor.process(text, rules);
}

MarkdownParseResult MarkdownParserImpl::Core::parse(const QString& text, const MarkdownParseOption& option) const {
    const LatexMatchingSet rules(option.latexMatchingRules.begin(), option.latexMatchingRules.end());
    // The two calls belong together: parseWithinCellBudget expects text that the cell limit would
    // leave alone, and the pre-processor's budget variant supplies it.
    MarkdownParseResult result{
        MarkdownTree::parseWithinCellBudget(latexPreprocessor->processWithinCellBudget(text, rules)), false};
    if (!option.speculativeRewrite)
        return result;
    for (const auto& rewriter : rewriters) {
        // A null replacement means the rewriter did not apply, so document and flag stay as they
        // are; once one has applied, the flag stays true through the later ones.
        if (MarkdownNode replacement = rewriter->rewriteIfApplicable(result.document))
            result = MarkdownParseResult{std::move(replacement), true};
    }
    return result;
}

QString markdownToPlainTextNow(const QString& markdown, bool removeHeading, const CitationCoder& coder) {
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownNode document =
        MarkdownTree::parseWithinCellBudget(preprocessor.processWithinCellBudget(markdown, allRules()));
    return extractPlainText(document, removeHeading, coder);
}

QFuture<QString> markdownToPlainText(const QString& markdown, bool removeHeading, const CitationCoder& coder) {
    // Copies the arguments, the coder included, because the task may start after the caller's
    // references have ended.
    return QtConcurrent::run([markdown, removeHeading, coder] {
        return markdownToPlainTextNow(markdown, removeHeading, coder);
    });
}

}  // namespace vontel::markdown

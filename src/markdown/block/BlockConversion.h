#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/models/TextAttributes.h"
#include "markdown/parser/MarkdownNode.h"

#include <QFuture>

#include <optional>
#include <vector>

namespace vontel::markdown {

// Turns a parsed document into the blocks the views show, each with a positional identifier:
// the node's index among its siblings, then its parent's, up to the top-level block, joined with
// "-". A pure function of the tree and the configuration; runs on any thread. Blocks nested
// below a fixed depth become a paragraph of their plain text, so deep input cannot exhaust the
// stack.
class BlockConversion {
public:
    static constexpr int kMaxDepth = 32;

    static bool isBlockConvertible(MarkdownNodeKind kind);
    static std::vector<MarkdownNode> blockConvertibleChildren(const MarkdownNode& node);

    // One block per convertible top-level node, in document order.
    static std::vector<MarkdownRenderable> convert(const MarkdownNode& document, const MarkdownRenderConfig& config);
    // The same for a document that is the rest of a longer one whose first `firstIndex` top-level
    // nodes came before it: its blocks take the identifiers they have there.
    static std::vector<MarkdownRenderable> convert(const MarkdownNode& document, const MarkdownRenderConfig& config,
                                                   int firstIndex);
    // Where a document is the rest of a longer one: its first `skipped` top-level nodes are left
    // out (text put before it for what it defines), the next takes the index `firstIndex`, and
    // when that node goes on with a block of the longer one, `firstChildIndex` is the index its
    // first child (a list's item) has there.
    struct Rest {
        int firstIndex = 0;
        int skipped = 0;
        int firstChildIndex = 0;
    };
    static std::vector<MarkdownRenderable> convert(const MarkdownNode& document, const MarkdownRenderConfig& config,
                                                   Rest rest);
    // Nothing for a node that is not block-convertible.
    static std::optional<MarkdownRenderable> convert(const MarkdownNode& node, const TextAttributes& container,
                                                     const MarkdownRenderConfig& config);

    static QString positionalId(const MarkdownNode& node);
    static AttributedString buildParagraphContent(const MarkdownNode& block, const AttributedString::Style& style,
                                                  const MarkdownRenderConfig& config);
    // Always a nested level: paragraphs and headings as text, nested quotes as levels.
    static BlockQuoteType quoteTypes(const MarkdownNode& blockQuote);
    static bool startsWithBold(const MarkdownNode& listItem);
    // The number of unordered lists above an unordered list.
    static int nestedLevel(const MarkdownNode& unorderedList);

    // The document's blocks, converted on the shared thread pool.
    static QFuture<RenderableDocument> renderableDocument(const MarkdownNode& document,
                                                          const MarkdownRenderConfig& config);
    // One paragraph holding the text as written, under a fresh identifier.
    static RenderableDocument renderableDocument(const QString& plainText, const MarkdownRenderConfig& config);
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/citation/CitationCoder.h"
#include "markdown/models/AttributedString.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/TextAttributes.h"
#include "markdown/parser/MarkdownNode.h"

#include <vector>

namespace vontel::markdown {

// Turns inline nodes into attributed text. Each node adds its attributes to its own copy of the
// container and hands that copy to its children, so styles nest. Inline formulas (code spans
// written as \( … \)) become formula attachments and citation links become pills. Runs on any
// thread. Nesting below a fixed depth keeps its plain text with the attributes reached so far.
class InlineConversion {
public:
    static constexpr int kMaxDepth = 64;

    static bool isInlineConvertible(MarkdownNodeKind kind);

    // Appends a child of `parent`, given by the tree's own node and its kind; nothing for a node
    // that is not inline-convertible.
    static void appendConverted(AttributedString& out, const MarkdownNode& parent, cmark_node* child,
                                MarkdownNodeKind kind, const AttributedString::Style& container,
                                const MarkdownRenderConfig& config, int depth);

    // A link whose text is the coder's marker and whose destination is a citation URL.
    static bool isInlineCitation(const MarkdownNode& link, const CitationCoder& coder);

    // Appends a code span's text in the inline code style over the container's attributes.
    static void appendCodeSpan(AttributedString& out, const QString& code, TextAttributes container,
                               const MarkdownRenderConfig& config);

    // True for a code span text of the form \( … \), which the LaTeX pre-processor writes.
    static bool isFormula(const QString& code);
    // A code span's text as copies hold it: an inline formula that typesets as the typesetter
    // takes it (after the unsupported-syntax filter), one that does not parse as written, since
    // that is how it shows; any other code as it is. Any thread.
    static QString copiedCode(const QString& code);
};

}  // namespace vontel::markdown

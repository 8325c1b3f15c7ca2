#pragma once

#include "markdown/parser/rewriters/MarkupPostParsingRewriter.h"
#include "markdown/parser/scanners/PartialEmphasisScanner.h"

namespace vontel::markdown {

// Repairs unfinished emphasis at the end of a streaming text. Returns the rewritten document
// whenever the scanner finds a target, even when no container had to change.
class PartialStrongMarkupPostParsingRewriter final : public MarkupPostParsingRewriter {
public:
    MarkdownNode rewriteIfApplicable(const MarkdownNode& document) const override;

private:
    PartialEmphasisScanner m_scanner;
};

}  // namespace vontel::markdown

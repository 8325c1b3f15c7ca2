#pragma once

#include "markdown/parser/rewriters/MarkupPostParsingRewriter.h"
#include "markdown/parser/scanners/PartialTableScanner.h"

namespace vontel::markdown {

// Hides the raw "|" text of a table whose delimiter row has not arrived yet.
class PartialTableMarkupPostParsingRewriter final : public MarkupPostParsingRewriter {
public:
    MarkdownNode rewriteIfApplicable(const MarkdownNode& document) const override;

private:
    PartialTableScanner m_scanner;
};

}  // namespace vontel::markdown

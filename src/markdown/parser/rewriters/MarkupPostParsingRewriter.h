#pragma once

#include "markdown/parser/MarkdownNode.h"

namespace vontel::markdown {

// A repair applied to a whole parsed document. A null result means the document stays as it is.
class MarkupPostParsingRewriter {
public:
    virtual ~MarkupPostParsingRewriter() = default;
    virtual MarkdownNode rewriteIfApplicable(const MarkdownNode& document) const = 0;
};

}  // namespace vontel::markdown

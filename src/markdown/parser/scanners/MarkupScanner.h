#pragma once

#include "markdown/parser/MarkdownNode.h"

namespace vontel::markdown {

// Finds the node of a parsed document that a repair is about; a null node when there is none.
class MarkupScanner {
public:
    virtual ~MarkupScanner() = default;
    virtual MarkdownNode scan(const MarkdownNode& document) const = 0;
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/parser/scanners/MarkupScanner.h"

namespace vontel::markdown {

// Finds the text node at the very end of a document, where an unfinished emphasis would stand:
// the right-most text, or in a table the last non-empty cell of a body row still short of cells.
class PartialEmphasisScanner final : public MarkupScanner {
public:
    MarkdownNode scan(const MarkdownNode& document) const override;
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/parser/scanners/MarkupScanner.h"

namespace vontel::markdown {

// Finds a last paragraph that looks like the first lines of a table whose delimiter row has not
// arrived: a "|" line, optionally followed by a line break and one more "|" line.
class PartialTableScanner final : public MarkupScanner {
public:
    MarkdownNode scan(const MarkdownNode& document) const override;
};

}  // namespace vontel::markdown

#include "markdown/parser/scanners/PartialTableScanner.h"

#include "markdown/parser/scanners/PartialMarkup.h"

namespace vontel::markdown {

namespace {

bool isPipeText(const MarkdownNode& node) {
    return node.kind() == MarkdownNodeKind::text && node.literal().startsWith(QLatin1Char('|'));
}

}  // namespace

MarkdownNode PartialTableScanner::scan(const MarkdownNode& document) const {
    const MarkdownNode paragraph = rightMostDescendant(document).parent();
    if (paragraph.kind() != MarkdownNodeKind::paragraph)
        return {};
    const std::vector<MarkdownNode> children = paragraph.children();
    const bool matches =
        !children.empty() && children.size() <= 3 && isPipeText(children[0]) &&
        (children.size() < 2 || children[1].kind() == MarkdownNodeKind::softBreak) &&
        (children.size() < 3 || isPipeText(children[2]));
    return matches ? paragraph : MarkdownNode();
}

}  // namespace vontel::markdown

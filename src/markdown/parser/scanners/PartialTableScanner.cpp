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
    // A paragraph of more than three children is no table row in the making: its children are not
    // all looked at, and a hostile paragraph has thousands.
    std::vector<MarkdownNode> children;
    for (MarkdownNode child = paragraph.firstChild(); child && children.size() <= 3; child = child.nextSibling())
        children.push_back(child);
    const bool matches =
        !children.empty() && children.size() <= 3 && isPipeText(children[0]) &&
        (children.size() < 2 || children[1].kind() == MarkdownNodeKind::softBreak) &&
        (children.size() < 3 || isPipeText(children[2]));
    return matches ? paragraph : MarkdownNode();
}

}  // namespace vontel::markdown

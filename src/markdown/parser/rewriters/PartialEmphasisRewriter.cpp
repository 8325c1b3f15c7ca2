/*
 * Replaces the tail of an inline container's child list when it ends in unfinished emphasis. A
 * visit to a paragraph, heading or table cell leads to one of two repairs. If the target text is
 * the last child, its marker is cut out and the text after it wrapped; otherwise an emphasis node
 * that starts with the target may be raised to strong.
 */
#include "markdown/parser/rewriters/PartialEmphasisRewriter.h"

#include "markdown/parser/scanners/PartialMarkup.h"

namespace vontel::markdown {

namespace {

constexpr int kStrongMarkerLength = 2;
constexpr int kEmphasisMarkerLength = 1;

// True for `a*`, false for `a**`.
bool endsWithSingle(const QString& text, QChar marker) {
    return text.endsWith(marker) && !text.endsWith(QString(2, marker));
}

}  // namespace

MarkdownNode PartialEmphasisRewriter::rewriteContainer(const MarkdownNode& container) {
    // The tree belongs to this parse alone, so the container is changed where it stands.
    rewriteIfNeeded(container);
    return container;
}

bool PartialEmphasisRewriter::rewriteIfNeeded(MarkdownNode container) {
    if (!container.hasChildren())
        return false;
    if (!(container.lastChild() == m_targetNode))
        return rewriteEmphasisToStrongIfNeeded(container);

    const QString text = m_targetNode.literal();
    int markerLength = kStrongMarkerLength;
    // Strong goes first because the single-marker pattern matches `**bo` as well and would leave
    // `*bo` as the emphasised text.
    std::optional<TextRange> range = matchesPartialStrong(text);
    if (!range) {
        markerLength = kEmphasisMarkerLength;
        range = matchesPartialItalic(text);
    }
    if (!range)
        return false;

    // For `see **bo` the range is start 4, length 4, so the prefix is `see ` and the content `bo`.
    const QString prefix = text.left(range->start);
    const QString content = text.mid(range->start + markerLength, range->length - markerLength);
    std::vector<MarkdownNode> replacement;
    if (!prefix.isEmpty())
        replacement.push_back(container.makeText(prefix));
    const MarkdownNode inner = container.makeText(content);
    replacement.push_back(markerLength == kStrongMarkerLength ? container.makeStrong({inner})
                                                              : container.makeEmphasis({inner}));
    // Counted only now: a paragraph may have thousands of children, and most are left as they are.
    const int count = container.childCount();
    return container.replaceChildren(count - 1, count, replacement);
}

bool PartialEmphasisRewriter::rewriteEmphasisToStrongIfNeeded(MarkdownNode container) {
    const MarkdownNode emphasis = container.lastChild();
    if (emphasis.kind() != MarkdownNodeKind::emphasis || !(emphasis.firstChild() == m_targetNode))
        return false;
    const MarkdownNode before = emphasis.previousSibling();
    if (before.kind() != MarkdownNodeKind::text)
        return false;
    const QString text = before.literal();
    if (!endsWithSingle(text, QLatin1Char('*')) && !endsWithSingle(text, QLatin1Char('_')))
        return false;

    // With `a *` before an emphasis holding `b`, the stray marker is dropped and the result is `a
    // ` followed by a strong `b`.
    const QString remaining = text.chopped(1);
    std::vector<MarkdownNode> replacement;
    if (!remaining.isEmpty())
        replacement.push_back(container.makeText(remaining));
    replacement.push_back(container.makeStrong({m_targetNode}));
    // The replaced range is the last two children: the text before and the emphasis.
    const int count = container.childCount();
    return container.replaceChildren(count - 2, count, replacement);
}

}  // namespace vontel::markdown

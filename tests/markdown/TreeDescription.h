/*
 * Turns a parsed tree into one short string, so that a test can compare its whole shape with a
 * literal, and measures how deep a tree goes. The description recurses through the children and
 * takes its names from a fixed table of kinds. The depth is found with an explicit stack instead,
 * so it can be used on trees too deep for the recursive description.
 */
#pragma once

// A compact picture of a parsed subtree for table-driven tests: kind(children) or kind"literal".
#include "markdown/parser/MarkdownNode.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace vontel::markdown::testing {

inline QString kindName(MarkdownNodeKind kind) {
    // Without a default label, a compiler can warn when a kind is added to the enum and has no
    // name here.
    switch (kind) {
    case MarkdownNodeKind::document: return QStringLiteral("document");
    case MarkdownNodeKind::blockQuote: return QStringLiteral("quote");
    case MarkdownNodeKind::codeBlock: return QStringLiteral("codeBlock");
    case MarkdownNodeKind::htmlBlock: return QStringLiteral("html");
    case MarkdownNodeKind::heading: return QStringLiteral("heading");
    case MarkdownNodeKind::thematicBreak: return QStringLiteral("hr");
    case MarkdownNodeKind::paragraph: return QStringLiteral("p");
    case MarkdownNodeKind::orderedList: return QStringLiteral("ol");
    case MarkdownNodeKind::unorderedList: return QStringLiteral("ul");
    case MarkdownNodeKind::listItem: return QStringLiteral("li");
    case MarkdownNodeKind::table: return QStringLiteral("table");
    case MarkdownNodeKind::tableHead: return QStringLiteral("head");
    case MarkdownNodeKind::tableRow: return QStringLiteral("row");
    case MarkdownNodeKind::tableCell: return QStringLiteral("cell");
    case MarkdownNodeKind::text: return QStringLiteral("text");
    case MarkdownNodeKind::emphasis: return QStringLiteral("em");
    case MarkdownNodeKind::strong: return QStringLiteral("strong");
    case MarkdownNodeKind::strikethrough: return QStringLiteral("del");
    case MarkdownNodeKind::link: return QStringLiteral("link");
    case MarkdownNodeKind::image: return QStringLiteral("img");
    case MarkdownNodeKind::inlineCode: return QStringLiteral("code");
    case MarkdownNodeKind::inlineHtml: return QStringLiteral("inlineHtml");
    case MarkdownNodeKind::softBreak: return QStringLiteral("soft");
    case MarkdownNodeKind::lineBreak: return QStringLiteral("br");
    case MarkdownNodeKind::other: return QStringLiteral("other");
    }
    // Reached for a value outside the listed kinds; the description then shows no name for that
    // node.
    return {};
}

inline QString describe(const MarkdownNode& node) {
    QString out = kindName(node.kind());
    // The literal is not escaped, so a quotation mark inside the text appears as it is.
    if (node.kind() == MarkdownNodeKind::text || node.kind() == MarkdownNodeKind::inlineCode)
        return out + QLatin1Char('"') + node.literal() + QLatin1Char('"');
    // A childless node is its bare name, without empty parentheses.
    if (!node.hasChildren())
        return out;
    QStringList parts;
    // A paragraph holding the text a and a strong b becomes p(text"a" strong(text"b")).
    for (const MarkdownNode& child : node.children())
        parts << describe(child);
    return out + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The most levels below the node, walked without recursion: deep trees are what it measures.
inline int depthOf(const MarkdownNode& root) {
    int deepest = 0;
    // The root counts as level 0, so a lone node gives 0 and document, paragraph, text gives 2.
    std::vector<std::pair<MarkdownNode, int>> pending{{root, 0}};
    while (!pending.empty()) {
        // The pair must be copied, not referenced, because pop_back destroys the element.
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        // The last child is visited first, which does not matter for a maximum.
        for (MarkdownNode child = node.firstChild(); child; child = child.nextSibling())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

}  // namespace vontel::markdown::testing

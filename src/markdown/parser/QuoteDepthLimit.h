#pragma once

#include <QString>

namespace vontel::markdown {

// Keeps the tree of a deeply nested block quote small. cmark-gfm makes a node for every level, so
// tens of thousands of `>` on a line make tens of thousands of nodes, and every pass over the tree
// then runs out of the processor's caches: its time grows faster than the text. Nothing is shown
// of such depth but the text at the bottom: the views draw a few dozen levels and give the rest as
// plain text, and no pass reads structure below a few hundred. So where a stretch of lines between
// blank lines nests quotes past `kDeepest`, the levels below it are thinned out: every line keeps
// its first `kDeepest` markers and its last, and of the levels between, one for each depth the
// stretch's lines reach, in the same order. Lines compare their depths as before, so the same
// lines continue, end or lazily join the same blocks, and the text below reads the same. A
// stretch holding a line the count does not follow (one that could open a list, a fence, an HTML
// block, a table or a setext underline, or whose markers hold a tab) is left as it is, and so is
// all text after a line that could open a fence or an HTML block, which may run past blank lines.
// Any thread.
class QuoteDepthLimit {
public:
    // Far below what any view or pass reads structure at.
    static constexpr int kDeepest = 1024;

    // The text itself where no stretch nests past the depth.
    static QString apply(const QString& text, int deepest = kDeepest);
};

}  // namespace vontel::markdown

/*
 * Takes Markdown trees from parsing through editing to printing. Text goes through
 * MarkdownTree::parse, and the resulting MarkdownNode handles are either queried directly or
 * flattened by describe into one string that a case compares whole. Handles refer to nodes inside
 * a shared tree, so a change made through a child's handle shows in the document it came from; the
 * editing and rewriting tests change nodes first and then describe the root. The printing tests
 * format a parsed table, and two of them parse the printed text again to see that it still prints
 * the same.
 */
#include "markdown/parser/MarkdownFormatter.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/MarkupRewriter.h"

#include "QtPrinters.h"
#include "TreeDescription.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>

using namespace vontel::markdown;

using vontel::markdown::testing::describe;

TEST(MarkdownNodeTest, ParsesTheNodeKindsOfTheExtensions) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* tree;
    };
    const Case cases[] = {
        {"paragraph with inline kinds", "a *b* **c** ~~d~~ `e`",
         R"(document(p(text"a " em(text"b") text" " strong(text"c") text" " del(text"d") text" " code"e")))"},
        {"soft and hard breaks", "a\nb  \nc", R"(document(p(text"a" soft text"b" br text"c")))"},
        {"lists and tasks", "- [x] done\n- [ ] open\n\n3. three",
         R"(document(ul(li(p(text"done")) li(p(text"open"))) ol(li(p(text"three")))))"},
        {"table", "| A | B |\n|---|:-:|\n| 1 | 2 |",
         R"(document(table(head(cell(text"A") cell(text"B")) row(cell(text"1") cell(text"2")))))"},
        {"bare addresses stay text", "see https://example.com now",
         R"(document(p(text"see https://example.com now")))"},
        {"raw html is kept", "<div>x</div>\n\na <b>c</b>",
         R"(document(html p(text"a " inlineHtml text"c" inlineHtml)))"},
        {"smart punctuation", "\"quoted\" -- it's", "document(p(text\"\u201Cquoted\u201D \u2013 it\u2019s\"))"},
        // With footnotes on, this would be a footnote reference and its definition.
        {"footnotes are off", "a[^1]\n\n[^1]: note", R"(document(p(text"a" link(text"^1"))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(MarkdownTree::parse(QString::fromUtf8(c.markdown))), QString::fromUtf8(c.tree));
    }
}

TEST(MarkdownNodeTest, NavigatesChildrenParentsAndIndexes) {
    // Blank lines leave no nodes, so the children are the heading at 0, the paragraph at 1 and the
    // list at 2.
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("# Title\n\npara\n\n- a\n- b\n"));
    ASSERT_EQ(document.childCount(), 3);
    const MarkdownNode list = document.child(2);
    EXPECT_EQ(list.kind(), MarkdownNodeKind::unorderedList);
    EXPECT_EQ(list.indexInParent(), 2);
    EXPECT_EQ(list.parent(), document);
    // With three children the valid indexes are 0 to 2; one past the end and a negative index both
    // give a null node rather than failing.
    EXPECT_TRUE(document.child(3).isNull());
    EXPECT_TRUE(document.child(-1).isNull());
    // The root has no parent, which reads as -1 instead of a position.
    EXPECT_EQ(document.indexInParent(), -1);

    const MarkdownNode second = list.child(1);
    EXPECT_EQ(second.indexInParent(), 1);
    EXPECT_EQ(second.previousSibling(), list.child(0));
    EXPECT_EQ(second.parent().parent(), document);
    EXPECT_EQ(document.child(0).headingLevel(), 1);
    EXPECT_EQ(document.lastChild(), list);
    // Two handles on one node are the same node; nodes with equal content are not.
    EXPECT_EQ(list.child(0).identity(), list.firstChild().identity());
    EXPECT_FALSE(list.child(0) == list.child(1));
}

TEST(MarkdownNodeTest, ReadsTheAccessorsOfEachKind) {
    // Children by index: 0 the blockmath fence, 1 the plain fence, 2 the ordered list, 3 the
    // bullet list, 4 the paragraph of links, 5 the heading. The checks below depend on this order.
    const MarkdownNode document = MarkdownTree::parse(
        QStringLiteral("```blockmath\nx^2\n```\n\n```\nplain\n```\n\n7. [x] seven\n\n- [ ] open\n- plain\n\n"
                       "[text](https://e.com/a \"T\") [](https://e.com/b) [none]()\n\n## Two"));
    const MarkdownNode math = document.child(0);
    EXPECT_EQ(math.language(), QStringLiteral("blockmath"));
    // The literal of a fenced block keeps the line feed that ends its last line.
    EXPECT_EQ(math.literal(), QStringLiteral("x^2\n"));
    // A fence with no info string has no language at all, which is distinct from an empty one.
    EXPECT_EQ(document.child(1).language(), std::nullopt);

    const MarkdownNode ordered = document.child(2);
    EXPECT_EQ(ordered.kind(), MarkdownNodeKind::orderedList);
    EXPECT_EQ(ordered.listStart(), 7);
    EXPECT_EQ(ordered.child(0).taskState(), TaskState::checked);

    const MarkdownNode bullets = document.child(3);
    EXPECT_EQ(bullets.child(0).taskState(), TaskState::unchecked);
    EXPECT_EQ(bullets.child(1).taskState(), TaskState::none);

    const MarkdownNode paragraph = document.child(4);
    const MarkdownNode link = paragraph.child(0);
    EXPECT_EQ(link.linkDestination(), QStringLiteral("https://e.com/a"));
    EXPECT_EQ(link.linkTitle(), QStringLiteral("T"));
    EXPECT_EQ(link.plainText(), QStringLiteral("text"));
    // The spaces between the links are text nodes of their own, so the three links sit at 0, 2 and
    // 4. The link at 2 has no content and gives empty text.
    EXPECT_EQ(paragraph.child(2).plainText(), QString());
    // Empty brackets after the link text read as no destination, not as an empty string.
    EXPECT_EQ(paragraph.child(4).linkDestination(), std::nullopt);
    EXPECT_EQ(document.child(5).headingLevel(), 2);
}

TEST(MarkdownNodeTest, PlainTextOfInlineContent) {
    const MarkdownNode paragraph =
        MarkdownTree::parse(QStringLiteral("**a** `b`\nc  \nd ![alt *x*](i.png) [l](u)")).child(0);
    // A soft break turns into a space and a hard break into a line feed. An image contributes its
    // alternative text with the emphasis stripped, and link and image addresses are left out.
    EXPECT_EQ(paragraph.plainText(), QStringLiteral("a b c\nd alt x l"));
}

TEST(MarkdownNodeTest, TableHeadRowsAndAlignments) {
    const MarkdownNode table =
        MarkdownTree::parse(QStringLiteral("| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |\n| 5 |")).child(0);
    ASSERT_EQ(table.kind(), MarkdownNodeKind::table);
    EXPECT_EQ(table.tableHead().childCount(), 4);
    // The head is not among the body rows, so this gives two. The second is written with one cell
    // instead of four and must still be there.
    const auto rows = table.tableBodyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].child(0).plainText(), QStringLiteral("5"));
    EXPECT_EQ(table.tableAlignments(),
              (std::vector{TableColumnAlignment::left, TableColumnAlignment::center, TableColumnAlignment::right,
                           TableColumnAlignment::none}));
}

TEST(MarkdownNodeTest, ReplacesARangeOfInlineChildrenWithNewNodes) {
    // The two asterisks are never closed, so the parser leaves them as text, and the whole
    // paragraph is a single text node. The edit below does by hand what a closing pair would have
    // done.
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("Hello **wor"));
    MarkdownNode paragraph = document.child(0);
    const MarkdownNode target = paragraph.lastChild();
    ASSERT_EQ(target.literal(), QStringLiteral("Hello **wor"));

    const MarkdownNode strong = paragraph.makeStrong({paragraph.makeText(QStringLiteral("wor"))});
    // The range is half-open: with one child it is 0 to 1, so the old text goes and two nodes take
    // its place.
    ASSERT_TRUE(paragraph.replaceChildren(paragraph.childCount() - 1, paragraph.childCount(),
                                          {paragraph.makeText(QStringLiteral("Hello ")), strong}));
    EXPECT_EQ(describe(document), QStringLiteral(R"(document(p(text"Hello " strong(text"wor"))))"));
    // The replaced node is detached, but the handle to it can still be asked for its parent.
    EXPECT_TRUE(target.parent().isNull());

    // Making a node moves its children there; an empty range inserts.
    const MarkdownNode emphasis = paragraph.makeEmphasis({paragraph.child(0)});
    EXPECT_EQ(paragraph.childCount(), 1);
    // Once the text has moved into the emphasis, strong is at index 0, so inserting there puts the
    // emphasis back in front of it.
    ASSERT_TRUE(paragraph.replaceChildren(0, 0, {emphasis}));
    EXPECT_EQ(describe(document), QStringLiteral(R"(document(p(em(text"Hello ") strong(text"wor"))))"));
    // Incoming nodes may come from the replaced range itself.
    ASSERT_TRUE(paragraph.replaceChildren(0, 2, {paragraph.child(1), paragraph.child(0)}));
    EXPECT_EQ(describe(document), QStringLiteral(R"(document(p(strong(text"wor") em(text"Hello "))))"));

    // The paragraph has two children, so a range ending at 5 is refused instead of being cut down
    // to fit.
    EXPECT_FALSE(paragraph.replaceChildren(1, 5, {}));
    // The document contains this paragraph; accepting it as a child would make a cycle.
    EXPECT_FALSE(paragraph.replaceChildren(0, 1, {document}));
    const MarkdownNode other = MarkdownTree::parse(QStringLiteral("x"));
    // Nodes cannot move between trees: this one belongs to another parse and is refused.
    EXPECT_FALSE(paragraph.replaceChildren(0, 1, {other.child(0)}));
    EXPECT_TRUE(paragraph.removeAllChildren());
    EXPECT_EQ(describe(document), QStringLiteral("document(p)"));
}

// A node the new container cannot hold stays where it was instead of being lost.
TEST(MarkdownNodeTest, MakingAContainerLeavesChildrenItCannotHoldInPlace) {
    // The second paragraph is a block, which strong cannot hold, while the emphasis in the first
    // is inline and can move. The new strong is never inserted, so the document merely loses the
    // emphasis.
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b*\n\nsecond"));
    const MarkdownNode paragraph = document.child(0);
    const MarkdownNode strong = paragraph.makeStrong({document.child(1), paragraph.child(1)});
    EXPECT_EQ(describe(strong), QStringLiteral(R"(strong(em(text"b")))"));
    EXPECT_EQ(describe(document), QStringLiteral(R"(document(p(text"a ") p(text"second")))"));
}

// Parses on several threads at once see the same tree as a parse on its own.
TEST(MarkdownNodeTest, ParsesOnSeveralThreadsAtOnce) {
    // Strikethrough and tables are extension syntax, so the concurrent parses go through the
    // extensions as well as the core parser.
    const QString text = QStringLiteral("a ~~b~~ c\n\n| x | y |\n|---|---|\n| 1 | 2 |\n");
    // Computed before any thread starts, so the reference comes from a parse that had no
    // competition.
    const QString expected = describe(MarkdownTree::parse(text));
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 400; ++i) {
                // Threads just count differences, 1600 comparisons in all, and the one expectation
                // runs after they have ended.
                if (describe(MarkdownTree::parse(text)) != expected)
                    ++mismatches;
            }
        });
    }
    // The lambdas hold references to the locals above, so they must finish before this scope ends;
    // destroying a thread that was not joined would also terminate the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

namespace {

// Empties every paragraph holding exactly one text "drop" and swaps emphasis for strong.
class SampleRewriter : public MarkupRewriter {
protected:
    MarkdownNode visitParagraph(const MarkdownNode& node) override {
        // The count is tested first, so firstChild is asked for only when there is one child.
        if (node.childCount() == 1 && node.firstChild().literal() == QStringLiteral("drop")) {
            // The parameter is const, so the children are removed through a second handle on the
            // same node. The emptied paragraph is returned and stays in the tree as a bare p.
            MarkdownNode copy = node;
            copy.removeAllChildren();
            return copy;
        }
        // Other paragraphs need the default visit, which goes on into their children; without it
        // the emphasis inside them would never reach visitEmphasis.
        return defaultVisit(node);
    }
    MarkdownNode visitEmphasis(const MarkdownNode& node) override {
        // The children move into the new strong as they are, without being visited, so emphasis
        // nested inside this one would stay emphasis.
        return node.makeStrong(node.children());
    }
    // Returning a null node removes the visited node, which is why the expected tree has nothing
    // between the empty paragraph and the heading.
    MarkdownNode visitThematicBreak(const MarkdownNode&) override { return {}; }
};

}  // namespace

TEST(MarkdownNodeTest, RewriterVisitsEveryKindAndRebuildsContainers) {
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("> - a *b*\n\ndrop\n\n---\n\n# *h*"));
    SampleRewriter rewriter;
    // The document is changed in place, so the visit hands back the same node and not a rebuilt
    // copy.
    EXPECT_EQ(rewriter.visit(document), document);
    EXPECT_EQ(describe(document),
              QStringLiteral(R"(document(quote(ul(li(p(text"a " strong(text"b"))))) p heading(strong(text"h"))))"));
}

TEST(MarkdownNodeTest, RewriterStopsDescendingBelowItsDepthLimit) {
    // Each angle bracket opens another block quote, which puts the emphasis about 5000 levels
    // down.
    const QString deep = QString(5000, QLatin1Char('>')) + QStringLiteral(" *x*");
    const MarkdownNode document = MarkdownTree::parse(deep);
    SampleRewriter rewriter;
    EXPECT_EQ(rewriter.visit(document), document);
    MarkdownNode node = document;
    // Walks down in a loop, so the test itself uses no deep recursion to reach the paragraph.
    while (node.hasChildren() && node.kind() != MarkdownNodeKind::paragraph)
        node = node.firstChild();
    // SampleRewriter would have made this strong had it got here; emphasis left as it was shows
    // that the descent stopped earlier.
    EXPECT_EQ(node.firstChild().kind(), MarkdownNodeKind::emphasis);
}

TEST(MarkdownNodeTest, PrintsTablesBackAsMarkdown) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* printed;
    };
    // A column is as wide as its longest printed cell, and at least three characters: "apple"
    // makes the first one 5, so "Name" gets one space. Escapes count, so "x \| y" takes 6. Width
    // is in characters, not screen columns. Alignment shows in the delimiter row alone; cells are
    // padded on the right even in a right-aligned column.
    const Case cases[] = {
        {"padded columns and alignments", "|Name|Qty|Note|\n|:-|-:|:-:|\n|apple|3|ok|\n|kiwi|12|x|",
         "| Name  | Qty | Note |\n| :---- | --: | :--: |\n| apple | 3   | ok   |\n| kiwi  | 12  | x    |"},
        {"inline markup survives", "| a | b |\n|---|---|\n| **x** *y* | [l](https://e.com) `c` |",
         "| a         | b                      |\n| --------- | ---------------------- |\n"
         "| **x** *y* | [l](https://e.com) `c` |"},
        {"pipes and code are escaped", "| a |\n|---|\n| x \\| y |\n| `p\\|q` |",
         "| a      |\n| ------ |\n| x \\| y |\n| `p\\|q` |"},
        {"tildes and a bang before a link stay text", "| a |\n|---|\n| \\~\\~x\\~\\~ wow\\![l](u) |",
         "| a                     |\n| --------------------- |\n| \\~\\~x\\~\\~ wow\\![l](u) |"},
        {"short rows are padded", "| a | b |\n|---|---|\n| 1 |", "| a   | b   |\n| --- | --- |\n| 1   |     |"},
        {"text beyond ASCII is escaped too", "| \u540d | b |\n|---|---|\n| \u4e2d\\*\u6587 | \u00e9\\_x |",
         "| \u540d    | b    |\n| ---- | ---- |\n| \u4e2d\\*\u6587 | \u00e9\\_x |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownNode table = MarkdownTree::parse(QString::fromUtf8(c.markdown)).child(0);
        const QString printed = MarkdownFormatter::formatTable(table);
        EXPECT_EQ(printed, QString::fromUtf8(c.printed));
        // What is printed parses back to the same table.
        EXPECT_EQ(MarkdownFormatter::formatTable(MarkdownTree::parse(printed).child(0)), printed);
    }
    // The first child here is a paragraph, and formatting something that is not a table gives an
    // empty string.
    EXPECT_EQ(MarkdownFormatter::formatTable(MarkdownTree::parse(QStringLiteral("x")).child(0)), QString());
}

// A streamed table is printed in parts: its rows taken a few at a time, printed between, and the
// rows after them joined on, as a whole print prints them, whether a later row widens a column or not.
TEST(MarkdownNodeTest, PrintsATableInPartsAsWhole) {
    struct Case {
        const char* name;
        const char* markdown;
        // Where the kept rows end, part after part; the rows after the last are joined on.
        std::vector<qsizetype> ends;
    };
    // Widths depend on all rows, so a part printed early may turn out too narrow. In the second
    // case the row "wider" is still among the joined rows after ends 1 and 2, and has been
    // appended by end 4.
    const Case cases[] = {
        {"same widths", "| a | b |\n|:-|-:|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |", {1, 2, 3}},
        {"a later row widens a column", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| wider | 6 |\n| 7 | 8 |",
         {1, 2, 4}},
        {"the joined rows widen a column", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | widest |", {1, 2}},
        {"parts of several rows", "| a |\n|---|\n| 1 |\n| 2 |\n| 3 |\n| 4 |\n| 5 |\n| 6 |", {2, 5}},
        {"nothing joined on", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownNode table = MarkdownTree::parse(QString::fromUtf8(c.markdown)).child(0);
        MarkdownFormatter::PrintedTable printed = MarkdownFormatter::PrintedTable::of(table, 0, c.ends.front());
        qsizetype kept = c.ends.front();
        for (const qsizetype end : c.ends) {
            // The first end equals the rows already taken, so nothing is appended in that round,
            // but its text is still compared. Later rounds extend the same object, so producing
            // its text must not use it up.
            if (end > kept)
                printed.appendRows(table, kept, end);
            kept = end;
            const MarkdownFormatter::PrintedTable rest = MarkdownFormatter::PrintedTable::bodyOf(table, kept);
            EXPECT_EQ(printed.text(&rest).toString(), MarkdownFormatter::formatTable(table)) << "kept " << kept;
        }
    }
}

// Padding every row to one very wide cell would multiply the text by the number of rows.
TEST(MarkdownNodeTest, PrintsATableWithOneVeryWideCellWithoutPadding) {
    // The first head cell is 40000 characters long. Padding 2000 rows to it would give some 80
    // million characters, against about 60000 in the source.
    QString markdown = QStringLiteral("| ") + QStringLiteral("a_").repeated(20000) + QStringLiteral(" | b |\n|---|:-:|\n");
    for (int i = 0; i < 2000; ++i)
        markdown += QStringLiteral("| r | s |\n");
    const MarkdownNode table = MarkdownTree::parse(markdown).child(0);
    ASSERT_EQ(table.kind(), MarkdownNodeKind::table);

    const QString printed = MarkdownFormatter::formatTable(table);
    // Twice the source leaves room for escaping the underscores but not for padding.
    EXPECT_LT(printed.size(), 2 * markdown.size());
    // The delimiter row falls back to its shortest form and keeps the centre alignment, and the
    // short rows carry no filler.
    EXPECT_TRUE(printed.contains(QStringLiteral("\n| --- | :-: |\n| r | s |\n"))) << printed.right(100).toStdString();
    // Still the same table.
    const MarkdownNode reparsed = MarkdownTree::parse(printed).child(0);
    EXPECT_EQ(MarkdownFormatter::formatTable(reparsed), printed);
    // Whatever escapes the printer added must vanish on parsing, leaving the cell's text as it
    // was.
    EXPECT_EQ(reparsed.tableHead().firstChild().plainText(), QStringLiteral("a_").repeated(20000));
    EXPECT_EQ(reparsed.tableBodyRows().size(), 2000u);
}

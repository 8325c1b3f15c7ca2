/*
 * Checks how markdown that breaks off in the middle of its markup is repaired after parsing. Most
 * tests parse a short text with the speculative rewrite on and compare the tree, printed by
 * describe(), with an expected string. Two repairs are covered: an unclosed strong or emphasis
 * marker near the end, and the first lines of a table that still read as raw pipes. The rest call
 * the rewriters and the two matching functions directly, where a null node or an empty optional
 * means there is nothing to repair.
 */
#include "markdown/parser/MarkdownParser.h"
#include "markdown/parser/rewriters/PartialStrongMarkupPostParsingRewriter.h"
#include "markdown/parser/rewriters/PartialTableMarkupPostParsingRewriter.h"
#include "markdown/parser/scanners/PartialMarkup.h"

#include "QtPrinters.h"
#include "TreeDescription.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;
using vontel::markdown::testing::describe;

namespace {

// Overrides just the rewrite switch in a copy of the default options, so the other settings stay
// as the parser ships them.
MarkdownParseResult parseRewriting(const char* markdown, bool rewrite = true) {
    MarkdownParseOption option = MarkdownParser::defaultOption();
    option.speculativeRewrite = rewrite;
    return MarkdownParserImpl().parseNow(QString::fromUtf8(markdown), option);
}

}  // namespace

TEST(PartialMarkupRewriterTest, RepairsUnfinishedEmphasisAtTheEnd) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* tree;
    };
    // Strong is settled before emphasis: in "a *b **c" the later ** is repaired and the single *
    // stays text. A half-written closing marker is dropped, so "**bold*" gives strong "bold". In
    // the short table row the repair lands in the cell holding "**x", not in the empty cell that
    // fills the row up to two columns.
    const Case cases[] = {
        {"open strong", "Hello **wor", R"(document(p(text"Hello " strong(text"wor"))))"},
        {"open emphasis", "Hello *wor", R"(document(p(text"Hello " em(text"wor"))))"},
        {"strong alone", "**wor", R"(document(p(strong(text"wor"))))"},
        {"marker at the very end", "Hello **", R"(document(p(text"Hello " strong(text""))))"},
        {"strong rule first", "a *b **c", R"(document(p(text"a *b " strong(text"c"))))"},
        {"underscore word", "snake_case", R"(document(p(text"snake" em(text"case"))))"},
        {"double opener closed once", "x **bold*", R"(document(p(text"x " strong(text"bold"))))"},
        {"double opener alone", "**bold*", R"(document(p(strong(text"bold"))))"},
        {"complete strong untouched", "A **bold**", R"(document(p(text"A " strong(text"bold"))))"},
        {"heading", "# Head **x", R"(document(heading(text"Head " strong(text"x"))))"},
        {"list item", "- item *x", R"(document(ul(li(p(text"item " em(text"x"))))))"},
        {"block quote", "> quote **x", R"(document(quote(p(text"quote " strong(text"x")))))"},
        {"inside a link left alone", "see [a **b](http://x.org)",
         R"(document(p(text"see " link(text"a **b"))))"},
        {"short table row", "| a | b |\n|---|---|\n| **x",
         R"(document(table(head(cell(text"a") cell(text"b")) row(cell(strong(text"x")) cell))))"},
        {"only the last container changes", "**a\n\nb *c",
         R"(document(p(text"**a") p(text"b " em(text"c"))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownParseResult result = parseRewriting(c.markdown);
        EXPECT_EQ(describe(result.document), QString::fromUtf8(c.tree));
        // The flag is set even where the tree stays as parsed, as for "A **bold**" or the marker
        // inside a link, so it does not prove that anything changed.
        EXPECT_TRUE(result.speculativeRewritten);
    }
}

TEST(PartialMarkupRewriterTest, EmptiesTheRawFirstLinesOfATable) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* tree;
    };
    // An emptied paragraph prints as a bare p. A second line that begins a delimiter row, such as
    // "|---", still counts as a coming table, while "ordinary" or a third line of pipes brings the
    // text back.
    const Case cases[] = {
        {"one pipe line", "| a | b |", "document(p)"},
        {"pipe line and a short delimiter", "| a | b |\n|---", "document(p)"},
        {"after earlier blocks", "Intro\n\n| a | b |", R"(document(p(text"Intro") p))"},
        {"followed by ordinary text", "| a | b |\nordinary", R"(document(p(text"| a | b |" soft text"ordinary")))"},
        {"three lines", "| a |\n| b |\n| c |",
         R"(document(p(text"| a |" soft text"| b |" soft text"| c |")))"},
        {"first line without a pipe", "a | b |", R"(document(p(text"a | b |")))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(parseRewriting(c.markdown).document), QString::fromUtf8(c.tree));
    }
}

TEST(PartialMarkupRewriterTest, LeavesDocumentsWithoutATargetAlone) {
    // These texts end in a code block, a thematic break, nothing at all, or an HTML block. The
    // paragraph before "---" shows that an earlier block is not taken instead.
    for (const char* markdown : {"```\ncode **x\n```", "text\n\n---", "", "a\n\n<div>x</div>"}) {
        SCOPED_TRACE(markdown);
        const MarkdownNode document = MarkdownTree::parse(QString::fromUtf8(markdown));
        EXPECT_TRUE(PartialStrongMarkupPostParsingRewriter().rewriteIfApplicable(document).isNull());
        EXPECT_TRUE(PartialTableMarkupPostParsingRewriter().rewriteIfApplicable(document).isNull());
        EXPECT_FALSE(parseRewriting(markdown).speculativeRewritten);
    }
}

TEST(PartialMarkupRewriterTest, RewritesOnlyWhenAsked) {
    const MarkdownParseResult plain = parseRewriting("Hello **wor", false);
    EXPECT_EQ(describe(plain.document), QStringLiteral(R"(document(p(text"Hello **wor")))"));
    EXPECT_FALSE(plain.speculativeRewritten);
}

TEST(PartialMarkupRewriterTest, MatchesOneUnclosedMarkerRunningToTheEnd) {
    struct Case {
        const char* text;
        std::optional<TextRange> strong;
        std::optional<TextRange> italic;
    };
    // A range is start and length, marker included: "Hello **wor" gives 6 and 5. A double marker
    // matches as italic too, with the same range, so an italic match alone does not tell the two
    // apart.
    const Case cases[] = {
        {"Hello **wor", TextRange{6, 5}, TextRange{6, 5}},
        {"a __b", TextRange{2, 3}, TextRange{2, 3}},
        {"a *b", std::nullopt, TextRange{2, 2}},
        {"plain", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matchesPartialStrong(QString::fromUtf8(c.text)), c.strong);
        EXPECT_EQ(matchesPartialItalic(QString::fromUtf8(c.text)), c.italic);
    }
}

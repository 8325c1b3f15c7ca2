/*
 * Drives the Markdown parser from text to finished tree and compares the outcome with compact tree
 * descriptions. It covers delimiter rules applied ahead of cmark-gfm, parses delivered through
 * futures, rewriters that run afterwards, and conversion to renderables or plain text. The
 * overload of parse decides what the future holds: text alone yields the tree, an option adds the
 * rewrite flag, and a render config yields a converted document.
 */
#include "markdown/parser/MarkdownParser.h"
#include "markdown/parser/rewriters/PartialTableMarkupPostParsingRewriter.h"

#include "QtPrinters.h"
#include "TreeDescription.h"

#include <gtest/gtest.h>


using namespace vontel::markdown;
using vontel::markdown::testing::describe;

TEST(MarkdownParserTest, PreProcessesOnlyTheChosenDelimiters) {
    using LM = LatexMatching;
    struct Case {
        const char* name;
        QList<LatexMatching> rules;
        const char* tree;
    };
    // After C++ escaping, the paragraph reads a \(y\) b. Without the bracket rule, cmark-gfm takes
    // each backslash as an escape and drops it, which leaves a (y) b.
    const char* markdown = "$$\nx\n$$\n\na \\(y\\) b";
    // The t(...)t raw string form is needed where a tree has a closing bracket right before a
    // quote, since that pair would end a plain raw string.
    const Case cases[] = {
        {"all rules", {LM::inlineSlashBracket, LM::blockDollar, LM::blockSlashBracket},
         R"t(document(codeBlock p(text"a " code"\(y\)" text" b")))t"},
        {"repetitions change nothing", {LM::blockDollar, LM::inlineSlashBracket, LM::blockDollar},
         R"t(document(codeBlock p(text"a " code"\(y\)" text" b")))t"},
        {"no rules: cmark-gfm sees the raw delimiters", {}, R"(document(p(text"$$" soft text"x" soft text"$$") p(text"a (y) b")))"},
        {"display only", {LM::blockDollar}, R"(document(codeBlock p(text"a (y) b")))"},
    };
    const MarkdownParserImpl parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownParseResult result = parser.parseNow(QString::fromUtf8(markdown), {false, c.rules});
        EXPECT_EQ(describe(result.document), QString::fromUtf8(c.tree));
        EXPECT_FALSE(result.speculativeRewritten);
    }
}

TEST(MarkdownParserTest, ParsesThroughAFuture) {
    const MarkdownParserImpl parser;
    QFuture<MarkdownNode> future = parser.parse(QStringLiteral("$$\nx^2\n$$"));
    future.waitForFinished();
    const MarkdownNode document = future.result();
    ASSERT_EQ(document.firstChild().kind(), MarkdownNodeKind::codeBlock);
    EXPECT_EQ(document.firstChild().language(), QStringLiteral("blockmath"));
}

TEST(MarkdownParserTest, AParseOutlivesItsParser) {
    QFuture<MarkdownParseResult> future;
    {
        // The parser is destroyed at the closing brace, possibly while the parse is still running,
        // so the work must not depend on it. The 2000 paragraphs make that overlap more likely.
        const MarkdownParserImpl parser;
        future = parser.parse(QStringLiteral("para **x\n\n").repeated(2000), MarkdownParseOption{true, {}});
    }
    const MarkdownParseResult result = future.result();
    // Each blank line ends a paragraph, so an unclosed ** cannot reach into the next one and the
    // count stays 2000.
    EXPECT_EQ(result.document.childCount(), 2000);
    EXPECT_TRUE(result.speculativeRewritten);
}

TEST(MarkdownParserTest, RewritersRunInOrderOnTheReplacedDocument) {
    MarkdownParseOption option = MarkdownParser::defaultOption();
    option.speculativeRewrite = true;
    // Alone, the table rewriter would empty this pipe paragraph; the strong repair runs first and
    // replaces the document, and the table rewriter sees a paragraph that is no longer pipe text alone.
    const MarkdownParseResult result = MarkdownParserImpl().parse(QStringLiteral("| **a | b"), option).result();
    EXPECT_TRUE(result.speculativeRewritten);
    EXPECT_EQ(describe(result.document), QStringLiteral(R"(document(p(text"| " strong(text"a | b"))))"));
    const MarkdownNode tableFirst =
        PartialTableMarkupPostParsingRewriter().rewriteIfApplicable(MarkdownTree::parse(QStringLiteral("| **a | b")));
    EXPECT_EQ(describe(tableFirst), QStringLiteral("document(p)"));
}

TEST(MarkdownParserTest, ParsesAndConvertsToADocument) {
    const RenderableDocument document =
        MarkdownParserImpl().parse(QStringLiteral("# T\n\n$$\nx\n$$"), MarkdownRenderConfig::defaultConfig()).result();
    ASSERT_EQ(document.renderables.size(), 2u);
    EXPECT_NE(document.renderables[0].as<MarkdownRenderable::Heading>(), nullptr);
    ASSERT_NE(document.renderables[1].as<MarkdownRenderable::Latex>(), nullptr);
    // The line break before the closing $$ belongs to the content.
    EXPECT_EQ(document.renderables[1].as<MarkdownRenderable::Latex>()->content, QStringLiteral("x\n"));
}

TEST(MarkdownParserTest, PlainTextOfAMarkdownString) {
    EXPECT_EQ(markdownToPlainText(QString(), true).result(), QString());
    // The heading is left out, the strong text loses its markers, and the formula keeps its
    // delimiters.
    EXPECT_EQ(markdownToPlainText(QStringLiteral("# T\n\n**b** \\(x\\)"), true).result(), QStringLiteral("b \\(x\\)"));
}

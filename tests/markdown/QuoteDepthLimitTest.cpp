// Quotes nested past what is read are thinned out before cmark-gfm builds them: the tree stays
// small, and everything shown is what the whole nesting shows.
#include "markdown/parser/QuoteDepthLimit.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/BracketLimit.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/SmartQuoteLimit.h"
#include "markdown/parser/rewriters/PartialStrongMarkupPostParsingRewriter.h"
#include "markdown/parser/rewriters/PartialTableMarkupPostParsingRewriter.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include "Differential.h"
#include "HostileMarkdown.h"
#include "QtPrinters.h"
#include "TreeDescription.h"

#include <gtest/gtest.h>

#include <random>

using namespace vontel::markdown;
using vontel::markdown::testing::depthOf;

namespace {

QString quotes(int depth, const char* rest = "") {
    return QString(depth, QLatin1Char('>')) + QString::fromUtf8(rest);
}

// The tree with every quote that holds only another quote left out: what thinning keeps.
QString shape(const MarkdownNode& node) {
    using vontel::markdown::testing::kindName;
    if (node.kind() == MarkdownNodeKind::blockQuote && node.firstChild().kind() == MarkdownNodeKind::blockQuote &&
        !node.firstChild().nextSibling())
        return shape(node.firstChild());
    QString out = kindName(node.kind());
    if (node.kind() == MarkdownNodeKind::heading)
        out += QString::number(node.headingLevel());
    switch (node.kind()) {
    case MarkdownNodeKind::text:
    case MarkdownNodeKind::inlineCode:
    case MarkdownNodeKind::codeBlock:
    case MarkdownNodeKind::htmlBlock:
    case MarkdownNodeKind::inlineHtml:
        return out + QLatin1Char('"') + node.literal() + QLatin1Char('"');
    case MarkdownNodeKind::link:
        out += QLatin1Char('<') + node.linkDestination().value_or(QString()) + QLatin1Char('>');
        break;
    default:
        break;
    }
    QStringList parts;
    for (MarkdownNode child = node.firstChild(); child; child = child.nextSibling())
        parts << shape(child);
    return parts.isEmpty() ? out : out + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

MarkdownNode parsedAsIs(const QString& text) {
    return MarkdownTree::parseAsIs(text.toUtf8());
}

// Lines of quote markers, spaced as cmark-gfm allows, before text that continues or starts a
// paragraph, or before something the thinning must not read past.
QString randomQuotes(std::mt19937& random) {
    static const char* const kRests[] = {
        "", "", "a", "b *c*", "# h", "d **e", "[x]: /u", "see [x]", "    code", "`f`", "g\\", "h  ", "  i",
        // What may open another kind of block, or hangs on a tab's width.
        "- item", "1. one", "2) two", "```", "~~~", "<div>", "===", "---", "| a |", "a | b", ":-:", "\tt", "***", "_ _ _",
        "+ p",
    };
    static const char* const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r"};
    std::uniform_int_distribution<int> lineCount(1, 12);
    std::uniform_int_distribution<int> depth(0, 9);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<size_t> rest(0, std::size(kRests) - 1);
    std::uniform_int_distribution<size_t> end(0, std::size(kEnds) - 1);
    QString text;
    for (int line = lineCount(random); line > 0; --line) {
        if (percent(random) < 12) {
            text += percent(random) < 50 ? QStringLiteral("\n") : QStringLiteral("  \n");
            continue;
        }
        for (int marker = depth(random); marker > 0; --marker) {
            const int p = percent(random);
            text += QString(p < 80 ? 0 : p < 90 ? 1 : p < 96 ? 3 : 4, QLatin1Char(' '));
            text += QLatin1Char('>');
            if (percent(random) < 30)
                text += QLatin1Char(' ');
        }
        // The rarer shapes now and then, the plain ones mostly.
        size_t chosen = rest(random);
        if (chosen > 12 && percent(random) < 70)
            chosen %= 13;
        text += QString::fromUtf8(kRests[chosen]) + QString::fromUtf8(kEnds[end(random)]);
    }
    return text;
}

struct Shown {
    std::vector<MarkdownRenderable> blocks;
    QString plainText;
    std::vector<MarkdownRenderable> rewrittenBlocks;
    QString rewrittenPlainText;
};

Shown shown(const std::function<MarkdownNode(const QString&)>& parse, const QString& text) {
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    Shown out;
    const MarkdownNode document = parse(text);
    out.blocks = BlockConversion::convert(document, config);
    out.plainText = extractPlainText(document, false, CitationCoder::defaultCoder());
    MarkdownNode rewritten = parse(text);
    const PartialStrongMarkupPostParsingRewriter strong;
    const PartialTableMarkupPostParsingRewriter table;
    if (MarkdownNode replacement = strong.rewriteIfApplicable(rewritten))
        rewritten = replacement;
    if (MarkdownNode replacement = table.rewriteIfApplicable(rewritten))
        rewritten = replacement;
    out.rewrittenBlocks = BlockConversion::convert(rewritten, config);
    out.rewrittenPlainText = extractPlainText(rewritten, false, CitationCoder::defaultCoder());
    return out;
}

}  // namespace

// 65,530 markers made a node each, and every pass over the tree ran out of the caches.
TEST(QuoteDepthLimitTest, ParsesDeepQuotesToABoundedDepth) {
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"the hostile class at 64 KB", vontel::testing::hostile::deepQuotes(64 * 1024).text},
        {"spaced markers", QStringLiteral("> ").repeated(20000) + QStringLiteral("deep")},
        {"lines of many depths", [] {
             QString text;
             for (int depth = 3000; depth < 3100; ++depth)
                 text += quotes(depth, " line\n");
             return text;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int depth = depthOf(MarkdownTree::parseWithinCellBudget(c.text));
        EXPECT_LE(depth, QuoteDepthLimit::kDeepest + 100 + 3);
        EXPECT_GT(depth, QuoteDepthLimit::kDeepest);
    }
}

// The tree keeps its shape: the same blocks in the same quotes, only chains of quotes that hold
// nothing but another quote are shorter. Read with a depth of two, so that ordinary nesting is thinned.
TEST(QuoteDepthLimitTest, KeepsTheShapeOfRandomNesting) {
    constexpr int kShallow = 2;
    std::mt19937 random(vontel::testing::differentialSeed(86));
    int thinned = 0;
    const int rounds = vontel::testing::differentialRounds(4000);
    for (int round = 0; round < rounds; ++round) {
        const QString text = randomQuotes(random);
        SCOPED_TRACE(text.toStdString());
        const QString limited = QuoteDepthLimit::apply(text, kShallow);
        thinned += limited != text;
        ASSERT_EQ(shape(parsedAsIs(limited)), shape(parsedAsIs(text)));
    }
    // The generator reaches the thinning often, not only the texts left as they are.
    EXPECT_GT(thinned, rounds / 10);
}

// Past the real depth nothing shown changes: the blocks, the plain text, and both after the
// repairs of an unfinished answer.
TEST(QuoteDepthLimitTest, ShowsWhatTheWholeNestingShows) {
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"one deep line with unfinished strong text", quotes(50000, " deep **open")},
        {"deeper and shallower lines, lazy text, a deep heading",
         quotes(1100, " a\n") + quotes(1300, " b\n") + quotes(1200, " c\nlazy\n") + quotes(1100, "\n") +
             quotes(1500, " # h\n") + quotes(2, " near the top\n\n") + quotes(4000, "     indented code\n")},
        {"a definition deep down used at the top", quotes(2000, " [a]: /u\n\nsee [a]\n")},
        {"stretches after one another", quotes(1500, " x\n\n") + quotes(1400, " y\n\n- item\n\n") + quotes(1600, " z")},
        {"spaced markers", QStringLiteral(">  ").repeated(1500) + QStringLiteral("w *e*\n") +
                               QStringLiteral("> ").repeated(1200) + QStringLiteral("v")},
        {"line ends of every kind", quotes(1500, " a\r\n") + quotes(1700, " b\r") + quotes(1600, " c")},
        {"an unfinished line of markers", quotes(3000)},
    };
    const auto limitedParse = [](const QString& text) { return MarkdownTree::parseWithinCellBudget(text); };
    const auto wholeParse = [](const QString& text) { return SmartQuoteLimit::parse(BracketLimit::apply(text)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(QuoteDepthLimit::apply(c.text), c.text);
        const Shown limited = shown(limitedParse, c.text);
        const Shown whole = shown(wholeParse, c.text);
        EXPECT_EQ(limited.blocks, whole.blocks);
        EXPECT_EQ(limited.plainText, whole.plainText);
        EXPECT_EQ(limited.rewrittenBlocks, whole.rewrittenBlocks);
        EXPECT_EQ(limited.rewrittenPlainText, whole.rewrittenPlainText);
    }
}

// Where the count of markers may not be what cmark-gfm reads, the text goes to it as it is.
TEST(QuoteDepthLimitTest, LeavesWhatItCannotReadAsItIs) {
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"markers in a fence opened before", QStringLiteral("```\n\n") + quotes(1100, " code\n")},
        {"markers in a fence of a list item", QStringLiteral("- ```\n\n  ") + quotes(1100, " code\n")},
        {"markers in an HTML block", QStringLiteral("<pre>\n\n") + quotes(1100, " html\n")},
        {"markers in a list item", QStringLiteral("- ") + quotes(1100, " item\n")},
        {"a list in the stretch", quotes(1100, " a\n") + quotes(1100, " - b\n")},
        {"a setext underline in the stretch", quotes(1100, " a\n") + quotes(1050, " ===\n")},
        {"a tab after the markers", quotes(1100, "\ta\n")},
        {"markers indented as code", QStringLiteral("    ") + quotes(1100, " a\n")},
        {"markers after indented text", quotes(1100, "     >") + QStringLiteral(" a\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteDepthLimit::apply(c.text), c.text);
    }
}

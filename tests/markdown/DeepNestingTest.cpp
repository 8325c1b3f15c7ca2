/*
 * Feeds very deep Markdown to the parser and checks that a chosen word survives block conversion,
 * plain-text extraction from the parsed tree, and the direct call from Markdown to plain text. The
 * collectText overloads flatten converted blocks into one string, calling each other as the
 * nesting goes down. The parse comes first because conversion and extraction both read the tree it
 * returns.
 */
#include "markdown/block/BlockConversion.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include "QtPrinters.h"
#include "TreeDescription.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;
using vontel::markdown::testing::depthOf;

namespace {

// Declared ahead because the list item overload calls it and is itself called from its body.
QString collectText(const std::vector<MarkdownRenderable>& blocks);

QString collectText(const MarkdownListItem& item) {
    return collectText(item.children);
}

QString collectText(const BlockQuoteType& type) {
    QString out = type.textValue();
    for (const BlockQuoteType& child : type.children())
        out += collectText(child);
    return out;
}

QString collectText(const std::vector<MarkdownRenderable>& blocks) {
    QString out;
    for (const MarkdownRenderable& block : blocks) {
        // Only paragraphs, quotes and unordered lists are read, so a case whose word lands in
        // another kind of block needs a branch here.
        if (const auto* paragraph = block.as<MarkdownRenderable::Paragraph>())
            out += paragraph->content.string();
        else if (const auto* quote = block.as<MarkdownRenderable::BlockQuote>())
            out += collectText(quote->item.quoteType);
        else if (const auto* list = block.as<MarkdownRenderable::UnorderedList>())
            for (const MarkdownListItem& item : list->items)
                out += collectText(item);
    }
    return out;
}

}  // namespace

// Hostile nesting must come through every stage with its words kept, never exhausting the stack.
TEST(DeepNestingTest, DeepInputKeepsItsTextAtEveryStage) {
    struct Case {
        const char* name;
        QString markdown;
        const char* word;
    };
    // The emphasis case mirrors its markers: a repeat opens * then _, and its counterpart closes _
    // before *. With 5,000 repeats a side that makes 10,000 openers and 10,000 closers.
    const Case cases[] = {
        {"50,000 nested quotes", QString(50000, QLatin1Char('>')) + QStringLiteral(" deep **open"), "deep"},
        {"20,000 nested emphasis markers",
         QStringLiteral("*x _x ").repeated(5000) + QStringLiteral("word") + QStringLiteral(" x_ x*").repeated(5000),
         "word"},
        {"20,000 asterisks around a word",
         QString(20000, QLatin1Char('*')) + QStringLiteral("word") + QString(20000, QLatin1Char('*')), "word"},
        {"1,000 nested lists", [] {
             QString text;
             for (int i = 0; i < 1000; ++i)
                 text += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- item\n");
             return text + QString(2000, QLatin1Char(' ')) + QStringLiteral("- word");
         }(),
         "word"},
    };
    const MarkdownParserImpl parser;
    MarkdownParseOption rewriting = MarkdownParser::defaultOption();
    rewriting.speculativeRewrite = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString word = QString::fromUtf8(c.word);
        const MarkdownParseResult result = parser.parseNow(c.markdown, rewriting);
        // Shows that the input really built a deep tree; with a flattened one the checks below
        // would prove little.
        EXPECT_GT(depthOf(result.document), 1000);

        const std::vector<MarkdownRenderable> blocks =
            BlockConversion::convert(result.document, MarkdownRenderConfig::defaultConfig());
        EXPECT_TRUE(collectText(blocks).contains(word));
        EXPECT_TRUE(extractPlainText(result.document, false, CitationCoder::defaultCoder()).contains(word));
        EXPECT_TRUE(markdownToPlainTextNow(c.markdown, false).contains(word));
    }
}

// Hostile answers through the whole per-snapshot pipeline: pre-processing, the parse with and
// without the rewriters for unfinished markup, block and inline conversion, plain-text
// extraction. Whatever their shape, everything written must come out, formulas where they belong.
#include "markdown/block/BlockConversion.h"
#include "markdown/parser/MarkdownFormatter.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/parser/TableCellLimit.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include "HostileMarkdown.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;
using vontel::testing::HostileClass;
using vontel::testing::HostileMarkdown;

namespace {

// The tallies grow while collect walks the converted blocks, whereas plainText comes from a
// separate parse, so the two can be checked against the input independently.
struct Outcome {
    std::vector<MarkdownRenderable> blocks;
    QString plainText;  // of the rewritten parse
    qsizetype tableCells = 0;
    qsizetype latexBlocks = 0;
    qsizetype codeBlocks = 0;
    qsizetype inlineFormulas = 0;
};

// Declared ahead because the list overload recurses into it before its definition.
void collect(const std::vector<MarkdownRenderable>& blocks, QString& text, Outcome& outcome);

// Takes no Outcome, since a quote is read as plain strings: what stands in quotes adds to the text
// but not to the formula, code or table tallies.
void collect(const BlockQuoteType& quote, QString& text) {
    text += quote.textValue() + QLatin1Char('\n');
    for (const BlockQuoteType& child : quote.children())
        collect(child, text);
}

void collect(const ListItems& items, QString& text, Outcome& outcome) {
    for (const MarkdownListItem& item : items)
        collect(item.children, text, outcome);
}

// The line feed keeps neighbouring texts apart, so a marker cannot be formed by the end of one and
// the start of the next. Inline formulas are counted by U+FFFC, the character that stands for an
// attachment in converted text. A citation pill uses the same character, so the tally means
// formulas only where the input has no citations.
void collect(const AttributedString& content, QString& text, Outcome& outcome) {
    text += content.string() + QLatin1Char('\n');
    outcome.inlineFormulas += content.string().count(QChar(0xFFFC));
}

void collect(const std::vector<MarkdownRenderable>& blocks, QString& text, Outcome& outcome) {
    for (const MarkdownRenderable& block : blocks) {
        if (const auto* paragraph = block.as<MarkdownRenderable::Paragraph>()) {
            collect(paragraph->content, text, outcome);
        } else if (const auto* heading = block.as<MarkdownRenderable::Heading>()) {
            collect(heading->content, text, outcome);
        } else if (const auto* latex = block.as<MarkdownRenderable::Latex>()) {
            text += latex->content;
            ++outcome.latexBlocks;
        } else if (const auto* code = block.as<MarkdownRenderable::CodeBlock>()) {
            text += code->code.toString();
            ++outcome.codeBlocks;
        } else if (const auto* table = block.as<MarkdownRenderable::Table>()) {
            for (const AttributedString& header : table->headers)
                collect(header, text, outcome);
            for (const auto& row : table->rows) {
                for (const AttributedString& cell : row)
                    collect(cell, text, outcome);
            }
            // Counts the header row as a row and takes the header width for all of them: 3 headers
            // over 4 rows give 3 * (4 + 1) = 15 cells.
            outcome.tableCells += table->headers.size() * (qsizetype(table->rows.size()) + 1);
        } else if (const auto* ordered = block.as<MarkdownRenderable::OrderedList>()) {
            collect(ordered->items, text, outcome);
        } else if (const auto* unordered = block.as<MarkdownRenderable::UnorderedList>()) {
            collect(unordered->items, text, outcome);
        } else if (const auto* quote = block.as<MarkdownRenderable::BlockQuote>()) {
            collect(quote->item.quoteType, text);
        }
    }
}

LatexMatchingSet allRules() {
    return LatexMatchingSet(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
}

// Parses the text twice. The first pass pre-processes with all formula rules and builds the tree
// directly, without the rewriters; its blocks supply the tallies and the collected text. The
// second goes through parseNow with rewriting on and the default rules, and supplies only the
// plain text. The collected string is appended to, so callers pass an empty one.
Outcome runPipeline(const QString& text, QString& collected) {
    const MarkdownParserImpl parser;
    Outcome outcome;
    const MarkdownNode document =
        MarkdownTree::parse(MarkdownParserImpl::preprocess(parser.latexPreprocessor(), text, allRules()));
    outcome.blocks = BlockConversion::convert(document, MarkdownRenderConfig::defaultConfig());
    const MarkdownParseResult rewritten = parser.parseNow(text, {true, MarkdownParser::defaultOption().latexMatchingRules});
    outcome.plainText = extractPlainText(rewritten.document, false, CitationCoder::defaultCoder());
    collect(outcome.blocks, collected, outcome);
    return outcome;
}

// The parameter pairs a class of input with the size its generator is asked for.
class HostileInputTest : public ::testing::TestWithParam<std::tuple<HostileClass, qsizetype>> {};

}  // namespace

TEST_P(HostileInputTest, KeepsEverythingWrittenWithinTheCellBudget) {
    const auto& [hostileClass, size] = GetParam();
    const HostileMarkdown input = hostileClass.make(size);
    // With no markers in the input, output that had lost everything would still match the expected
    // count of zero.
    ASSERT_GT(input.markers, 0);
    QString collected;
    const Outcome outcome = runPipeline(input.text, collected);
    const QString marker = QString::fromLatin1(hostileClass.marker);

    // Equality rather than a lower bound, so text that comes out twice fails just as lost text
    // does.
    EXPECT_EQ(collected.count(marker), input.markers) << "in the converted blocks";
    EXPECT_EQ(outcome.plainText.count(marker), input.markers) << "in the plain text";
    EXPECT_LE(outcome.tableCells, TableCellLimit::budget(input.text.size()));

    const std::string name = hostileClass.name;
    if (name == "mixed_line_ends") {
        // The code stays code, with its formula delimiters; every formula after it is one.
        EXPECT_EQ(outcome.codeBlocks, input.markers);
        // One code block, one display formula and one inline formula are expected per marker.
        EXPECT_EQ(outcome.latexBlocks, input.markers);
        EXPECT_EQ(outcome.inlineFormulas, input.markers);
        // Looks for the delimiters inside the code exactly as written, which shows that
        // pre-processing did not turn them into formulas there.
        EXPECT_EQ(collected.count(QStringLiteral("$$c$$ \\(c\\)")), input.markers);
    } else if (name == "backtick_formulas") {
        // Each formula ends where it should; the paragraph after it is no code.
        EXPECT_EQ(outcome.latexBlocks, input.markers);
        EXPECT_EQ(outcome.codeBlocks, 0);
    } else if (name == "unmatched_delimiters") {
        // The tallies start at zero and only grow, so a zero sum means that each of the three is
        // zero.
        EXPECT_EQ(outcome.latexBlocks + outcome.codeBlocks + outcome.inlineFormulas, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, HostileInputTest,
                         ::testing::Combine(::testing::ValuesIn(vontel::testing::hostileClasses()),
                                            ::testing::Values(qsizetype(16 * 1024), qsizetype(64 * 1024))),
                         [](const auto& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The size is shown in whole units of 1024, so 65536
                             // ends in "_64k"; two sizes that round down to the same number would
                             // clash.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param) / 1024) + "k";
                         });

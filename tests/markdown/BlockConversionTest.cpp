/*
 * Runs short Markdown samples through the parser and checks the renderable blocks that come out:
 * their ids, fonts and colours, and what is kept or dropped on the way. Most tests go through
 * convert() or first(), which parse with a render config and hand back finished blocks. A few
 * parse a tree with MarkdownTree and call BlockConversion directly, to address one node, to edit
 * the tree before conversion or to reach the overloads of renderableDocument. Expected fonts and
 * colours are read from the same config that was used for the conversion, so a change of the
 * default style does not break them.
 */
#include "markdown/block/BlockConversion.h"
#include "markdown/parser/MarkdownParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

using namespace vontel::markdown;

namespace {

using Block = MarkdownRenderable;

// The shared default, also used when a helper gets no config. A test that needs other settings
// works on a copy, so that tests cannot influence each other.
const MarkdownRenderConfig& config() {
    return MarkdownRenderConfig::defaultConfig();
}

// Asks for result() straight away, so callers get finished blocks. They are copied into a vector
// of their own, which does not depend on the parse result staying alive.
std::vector<Block> convert(const char* markdown, const MarkdownRenderConfig& with = config()) {
    const RenderableBlocks blocks = MarkdownParserImpl().parse(QString::fromUtf8(markdown), with).result().renderables;
    return std::vector<Block>(blocks.begin(), blocks.end());
}

// The first block as the given case; absent when it holds another.
template <typename Case>
std::optional<Case> first(const char* markdown, const MarkdownRenderConfig& with = config()) {
    const std::vector<Block> blocks = convert(markdown, with);
    // The empty check has to come first, since front() on an empty vector is undefined.
    if (blocks.empty() || blocks.front().as<Case>() == nullptr)
        return std::nullopt;
    // Returned by value: as() points into the local vector, which is gone once the function
    // returns.
    return *blocks.front().as<Case>();
}

// Writes a quote tree as one string, so that a mismatch prints readably and shows nesting as well
// as text. A leaf becomes its text in double quotes, a nested node its children in square
// brackets, separated by spaces: a text "a b" followed by a nested "c" gives ["a b" ["c"]].
QString describe(const BlockQuoteType& type) {
    if (type.kind() == BlockQuoteType::Case::text)
        return QLatin1Char('"') + type.textValue() + QLatin1Char('"');
    QStringList parts;
    for (const BlockQuoteType& child : type.children())
        parts << describe(child);
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Takes the ids of the given blocks only; it does not descend into list items.
QStringList ids(const std::vector<Block>& blocks) {
    QStringList result;
    for (const Block& block : blocks)
        result << block.id();
    return result;
}

// The link's own text is the marker, while the title Wiki and the spoken label Wikipedia sit in
// the query. A test can therefore tell from the output which of the three was used.
const char* const kCitation =
    "[9F742443](https://example.com/a?citationMarker=9F742443&citationTitle=Wiki&citationA11yValue=Wikipedia)";

}  // namespace

TEST(BlockConversionTest, IdentifiesBlocksByPosition) {
    struct Case {
        const char* name;
        const char* markdown;
        QStringList ids;
    };
    // Positions are counted in the parsed document, not among the blocks that are produced. The
    // div yields no block but still uses up position 1, so "b" is "2".
    const Case cases[] = {
        {"skipped html block keeps its place", "a\n\n<div>x</div>\n\nb", {"0", "2"}},
        {"top level", "# h\n\np\n\n---", {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(convert(c.markdown)), c.ids);
    }

    // Inside a list an id runs from the inside out: index in the item, then the item, then the
    // list. "more" is the second paragraph of the second item of the first block, hence "1-1-0";
    // read from the outside in, it would be "0-1-1".
    const std::vector<Block> blocks = convert("- first\n- second\n  \n  more");
    const auto* list = blocks.at(0).as<Block::UnorderedList>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items.at(0).children.at(0).id(), QStringLiteral("0-0-0"));
    EXPECT_EQ(list->items.at(1).children.at(0).id(), QStringLiteral("0-1-0"));
    EXPECT_EQ(list->items.at(1).children.at(1).id(), QStringLiteral("1-1-0"));

    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("x\n\n- a\n- b\n\n  c"));
    // The same numbering, asked of a node directly: "c" is child 1 of item 1 of the list, which is
    // itself child 1 of the document after the paragraph "x".
    EXPECT_EQ(BlockConversion::positionalId(document.child(1).child(1).child(1)), QStringLiteral("1-1-1"));
}

TEST(BlockConversionTest, HeadingsTakeTheFontsOfTheirLevel) {
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        // Builds the marker by repetition, so level 3 parses "### Title". The temporary byte array
        // lives until the end of the full expression, long enough for first() to read its data.
        const auto heading = first<Block::Heading>(QByteArray(level, '#').append(" Title").constData());
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->level, level);
        const TextFonts& fonts = config().headingStyle.fontsForLevel(level);
        const TextAttributes attributes = heading->content.attributesAt(0);
        EXPECT_EQ(attributes.font, fonts.normal);
        // The text carries the whole font set of its level beside the one font in use.
        EXPECT_EQ(attributes.typography, fonts);
        EXPECT_EQ(attributes.foregroundColor, config().headingStyle.textColor);
    }
}

TEST(BlockConversionTest, ParagraphsCarryTheParagraphStyle) {
    // A copy of the default fonts with a spacing set explicitly, so that the kern found below can
    // only come from this config.
    TextFonts spaced = config().paragraphStyle.textFonts;
    spaced.preferredLetterSpacing = 0.5;
    const MarkdownRenderConfig withSpacing =
        config().withParagraphStyle(MarkdownTextStyle{spaced, config().paragraphStyle.textColor});
    const auto paragraph = first<Block::Paragraph>("Hello", withSpacing);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->content.string(), QStringLiteral("Hello"));
    const TextAttributes attributes = paragraph->content.attributesAt(0);
    EXPECT_EQ(attributes.font, spaced.normal);
    EXPECT_EQ(attributes.kern, 0.5);
    EXPECT_EQ(attributes.foregroundColor, config().paragraphStyle.textColor);

    TextFonts unspaced = spaced;
    unspaced.preferredLetterSpacing.reset();
    const auto plain = first<Block::Paragraph>(
        "Hello", config().withParagraphStyle(MarkdownTextStyle{unspaced, config().paragraphStyle.textColor}));
    // Without a preferred spacing the attribute is missing altogether, which is not the same as a
    // kern of 0.
    EXPECT_FALSE(plain->content.attributesAt(0).kern.has_value());
}

TEST(BlockConversionTest, CodeBlocksAndDisplayFormulas) {
    // The info string is matched by exact letter case: "blockmath" makes a formula, "BlockMath"
    // remains code in a language of that name. The last block is indented code, which has no info
    // string at all.
    const std::vector<Block> blocks = convert("```blockmath\nx^2\n```\n\n```BlockMath\ny\n```\n\n```c++ main\nint\n```\n\n    indented");
    // The indexing below relies on this count, so a mismatch must end the test here.
    ASSERT_EQ(blocks.size(), 4u);
    ASSERT_NE(blocks[0].as<Block::Latex>(), nullptr);
    // The content keeps the line break before the closing fence; the source form checked next
    // drops it.
    EXPECT_EQ(blocks[0].as<Block::Latex>()->content, QStringLiteral("x^2\n"));
    // Written without delimiters, it shows as its source between \[ \].
    EXPECT_EQ(blocks[0].as<Block::Latex>()->source, QStringLiteral("\\[x^2\\]"));
    ASSERT_NE(blocks[1].as<Block::CodeBlock>(), nullptr);
    EXPECT_EQ(blocks[1].as<Block::CodeBlock>()->language, QStringLiteral("BlockMath"));
    // The language is the full info string, not just its first word.
    EXPECT_EQ(blocks[2].as<Block::CodeBlock>()->language, QStringLiteral("c++ main"));
    EXPECT_EQ(blocks[2].as<Block::CodeBlock>()->code, QStringLiteral("int\n"));
    // No info string gives no language, rather than an empty one.
    EXPECT_EQ(blocks[3].as<Block::CodeBlock>()->language, std::nullopt);
}

TEST(BlockConversionTest, QuotesBecomeTreesOfPlainText) {
    using Q = BlockQuoteType;
    struct Case {
        const char* name;
        const char* markdown;
        BlockQuoteType tree;
    };
    // In the first case emphasis is flattened to "a b", the list disappears without leaving an
    // empty node, and the inner quote becomes a nested child: ["a b" ["c"]]. A heading contributes
    // its text without the # marks, and the space after "see" is trimmed.
    const Case cases[] = {
        {"paragraph, list and nested quote", "> a *b*\n>\n> - gone\n>\n> > c",
         Q::nested({Q::text("a b"), Q::nested({Q::text("c")})})},
        {"heading as text", "> ## Head **x**", Q::nested({Q::text("Head x")})},
        {"citation uses the default coder's title", "> see ", Q::nested({Q::text("see")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quote = first<Block::BlockQuote>(c.markdown);
        ASSERT_TRUE(quote);
        EXPECT_EQ(describe(quote->item.quoteType), describe(c.tree));
    }
    // A citation in a quote is replaced by its title, so the text is Wiki and not the link text
    // 9F742443.
    const QByteArray cited = QByteArray("> ") + kCitation;
    EXPECT_EQ(describe(first<Block::BlockQuote>(cited.constData())->item.quoteType), QStringLiteral(R"(["Wiki"])"));
}

TEST(BlockConversionTest, ListsCarryItemsTasksAndNesting) {
    // Task markers count in bullet lists only: the same [x] and [ ] that set a checkbox further
    // down leave numbered items without one.
    const auto ordered = first<Block::OrderedList>("7. [x] done\n8. [ ] open");
    ASSERT_TRUE(ordered);
    ASSERT_EQ(ordered->items.size(), 2u);
    EXPECT_EQ(ordered->items[0].checkbox, std::nullopt);
    EXPECT_EQ(ordered->items[1].checkbox, std::nullopt);

    // Three outcomes are told apart: checked, unchecked, and no checkbox for an item without a
    // marker.
    const auto tasks = first<Block::UnorderedList>("- [x] done\n- [ ] open\n- plain");
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->items[0].checkbox, MarkdownListItem::Checkbox::checked);
    EXPECT_EQ(tasks->items[1].checkbox, MarkdownListItem::Checkbox::unchecked);
    EXPECT_EQ(tasks->items[2].checkbox, std::nullopt);

    const auto outer = first<Block::UnorderedList>("- a\n  1. b\n     - c\n  - d");
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->nestedLevel, 0);
    // Child 0 of the item is its own paragraph "a", so the numbered list is child 1.
    const auto* middle = outer->items[0].children.at(1).as<Block::OrderedList>();
    ASSERT_TRUE(middle);
    // Only bullet lists around a bullet list add to its level. The list of "c" sits two lists
    // deep, but the numbered one between does not count, so it gets 1, the same as the directly
    // nested list below.
    EXPECT_EQ(middle->items[0].children.at(1).as<Block::UnorderedList>()->nestedLevel, 1);

    const auto direct = first<Block::UnorderedList>("- a\n  - b");
    EXPECT_EQ(direct->items[0].children.at(1).as<Block::UnorderedList>()->nestedLevel, 1);
}

TEST(BlockConversionTest, ListItemsKnowWhetherTheyStartWithBold) {
    struct Case {
        const char* markdown;
        bool startsWithBold;
    };
    // Bold counts only at the very start of an item. Italics, bold after other text, a code block
    // and an item with no content all give false.
    const Case cases[] = {
        {"- **Term:** text", true}, {"- *Term:* text", false}, {"- text **b**", false},
        {"- ```\n  code\n  ```", false}, {"-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto list = first<Block::UnorderedList>(c.markdown);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->items.at(0).startsWithBold, c.startsWithBold);
    }
    // An empty item has no children at all, not an empty paragraph, so code that looks at an
    // item's first child must allow for there being none.
    EXPECT_TRUE(first<Block::UnorderedList>("-")->items.at(0).children.empty());
}

TEST(BlockConversionTest, TablesKeepUniformRowsAndTheirMarkdown) {
    const auto table = first<Block::Table>("| A | B |\n|---|--:|\n| 1 | **2** |\n| 3 | 4 |");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->headers.size(), 2);
    EXPECT_EQ(table->headers[0].string(), QStringLiteral("A"));
    const TextFonts& fonts = config().tableStyle.textFonts;
    // Header cells use the bold font, or the normal one when the style has no bold font.
    EXPECT_EQ(table->headers[0].attributesAt(0).font, fonts.bold.value_or(fonts.normal));
    // Header text is given no colour of its own, unlike headings and paragraphs.
    EXPECT_EQ(table->headers[0].attributesAt(0).foregroundColor, std::nullopt);
    ASSERT_EQ(table->rows.size(), 2U);
    // The asterisks are gone from the cell's text; the weight survives only in the font, checked
    // below.
    EXPECT_EQ(table->rows[0][1].string(), QStringLiteral("2"));
    EXPECT_EQ(table->rows[0][0].attributesAt(0).font, fonts.normal);
    EXPECT_EQ(table->rows[0][1].attributesAt(0).font, fonts.bold);
    EXPECT_FALSE(table->rawMarkdown.isEmpty());
    // The delimiter row is part of the kept Markdown, so the right alignment of column B survives
    // a copy.
    EXPECT_TRUE(table->rawMarkdown.toString().contains(QStringLiteral("--:")));

    // cmark-gfm pads short rows itself, so an uneven row only exists in a tree built by hand.
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("| A | B | C |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |"));
    MarkdownNode row = document.firstChild().tableBodyRows().at(0);
    // Takes the third cell out of the first body row, leaving "1" and "2" under three headers. The
    // row is a handle into the tree, so the document converted next sees the change.
    row.replaceChildren(2, 3, {});
    const auto uneven = BlockConversion::convert(document, config());
    const auto* cut = uneven.at(0).as<Block::Table>();
    ASSERT_TRUE(cut);
    // The short row is dropped as a whole instead of being padded, so the first row left is the
    // one starting with "4".
    ASSERT_EQ(cut->rows.size(), 1U);
    EXPECT_EQ(cut->rows[0][0].string(), QStringLiteral("4"));
    // Once a row has been dropped, the table offers no Markdown rather than a version that differs
    // from the rows shown.
    EXPECT_TRUE(cut->rawMarkdown.isEmpty());
}

// A table's Markdown and a quote's text hold an inline formula that typesets as the typesetter
// takes it; one that does not parse, and so shows as its source, as the model wrote it.
TEST(BlockConversionTest, CopiesHoldFormulasAsTypesetUnlessTheyDoNotParse) {
    struct Case {
        const char* name;
        const char* formula;
        const char* copied;
    };
    // The first and last cases hold the same prime. It becomes ^\prime in the formula that parses
    // and stays an apostrophe in the one that does not, which shows that a failed formula is not
    // partly adapted.
    const Case cases[] = {
        {"a prime", "\\(f'(x)\\)", "\\(f^\\prime(x)\\)"},
        {"fractions and arrows", "\\(\\dfrac{a}{b} \\implies c\\)", "\\(\\frac{a}{b} \\Rightarrow c\\)"},
        {"as written, nothing to adapt", "\\(x^2\\)", "\\(x^2\\)"},
        {"does not parse", "\\(\\lVert f'(x) \\rVert\\)", "\\(\\lVert f'(x) \\rVert\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString formula = QString::fromUtf8(c.formula);
        const QString copied = QString::fromUtf8(c.copied);
        // The formula stands in a table cell, so a case added above must not contain a bare pipe,
        // which would split the cell.
        const QByteArray table = "| a | b |\n|---|---|\n| " + formula.toUtf8() + " | x |\n";
        const auto converted = first<Block::Table>(table.constData());
        ASSERT_TRUE(converted);
        EXPECT_TRUE(converted->rawMarkdown.toString().contains(copied)) << converted->rawMarkdown.toString().toStdString();
        const QByteArray quoted = "> see " + formula.toUtf8() + " here";
        const auto quote = first<Block::BlockQuote>(quoted.constData());
        ASSERT_TRUE(quote);
        EXPECT_EQ(describe(quote->item.quoteType), QStringLiteral("[\"see %1 here\"]").arg(copied));
        // The plain text conversion must agree with the table and the quote on the same formula.
        EXPECT_EQ(markdownToPlainTextNow(QStringLiteral("a %1 b").arg(formula), false),
                  QStringLiteral("a %1 b").arg(copied));
    }
}

TEST(BlockConversionTest, CitationLinksBecomePillsOrDisappear) {
    const QByteArray text = QByteArray("see ") + kCitation + " end";
    const auto paragraph = first<Block::Paragraph>(text.constData());
    ASSERT_TRUE(paragraph);
    // A pill takes up exactly one character, the object replacement character U+FFFC, in place of
    // the whole link text.
    EXPECT_EQ(paragraph->content.string(), QStringLiteral("see \uFFFC end"));
    // "see " fills indexes 0 to 3, so the pill is at 4.
    const TextAttributes pill = paragraph->content.attributesAt(4);
    ASSERT_NE(pill.attachment, nullptr);
    EXPECT_EQ(pill.attachment->fileType(), QString::fromLatin1(TextAttachment::kUrlType));
    EXPECT_EQ(pill.link, QUrl(QStringLiteral("https://example.com/a?citationMarker=9F742443&citationTitle=Wiki&"
                                             "citationA11yValue=Wikipedia")));
    ASSERT_TRUE(pill.baselineOffset.has_value());
    // Lowers the pill by the descent of the paragraph font, below the baseline the text stands on.
    EXPECT_DOUBLE_EQ(*pill.baselineOffset, -QFontMetricsF(config().paragraphStyle.textFonts.normal).descent());
    EXPECT_FALSE(pill.font.has_value());

    // The marker makes this a citation, but it has no title to show. The link vanishes with its
    // text, and the space before it remains.
    const auto missing = first<Block::Paragraph>("see [9F742443](https://e.com/?citationMarker=9F742443&citationA11yValue=W)");
    EXPECT_EQ(missing->content.string(), QStringLiteral("see "));

    // With citations switched off the same link is an ordinary one, showing its text 9F742443 and
    // staying clickable.
    CitationConfig disabled = config().citationConfig;
    disabled.isEnabled = false;
    MarkdownRenderConfig off = config();
    off.citationConfig = disabled;
    const auto link = first<Block::Paragraph>(text.constData(), off);
    EXPECT_EQ(link->content.string(), QStringLiteral("see 9F742443 end"));
    EXPECT_TRUE(link->content.attributesAt(4).link.has_value());
}

TEST(BlockConversionTest, ImagesLeaveNoTrace) {
    // The alt text goes too, and the spaces on either side both stay, which leaves two in a row.
    EXPECT_EQ(first<Block::Paragraph>("a ![alt](i.png) b")->content.string(), QStringLiteral("a  b"));
}

TEST(BlockConversionTest, PlainTextDocumentsAreOneLiteralParagraph) {
    // Text that would parse as a heading with emphasis. The overload taking a string must not
    // parse it, so the marks come out as typed.
    const QString text = QStringLiteral("# not a *heading*");
    const RenderableDocument first = BlockConversion::renderableDocument(text, config());
    const RenderableDocument second = BlockConversion::renderableDocument(text, config());
    ASSERT_EQ(first.renderables.size(), 1u);
    const auto* paragraph = first.renderables[0].as<Block::Paragraph>();
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->content.string(), text);
    EXPECT_EQ(paragraph->content.attributesAt(0).font, config().paragraphStyle.textFonts.normal);
    // Headings carry their whole font set here; a literal paragraph has just the font.
    EXPECT_FALSE(paragraph->content.attributesAt(0).typography.has_value());
    // Two documents made from equal text and config still compare unequal, so equality cannot be
    // used to ask whether two documents have the same content.
    EXPECT_NE(first, second);
}

TEST(BlockConversionTest, ConvertsADocumentNodeOffTheCallingThread) {
    const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a\n\nb"));
    // The overload taking a node hands its document over through result(), unlike the one for
    // plain text, which returns it directly.
    EXPECT_EQ(BlockConversion::renderableDocument(document, config()).result().renderables.size(), 2u);
}

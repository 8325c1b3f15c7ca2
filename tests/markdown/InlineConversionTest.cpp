/*
 * Runs short Markdown snippets through the parser and checks the attributed text that comes out:
 * its characters, fonts, colours, links and attachments. Helpers find the text to look at: content
 * follows the first block down to its first text, while attributesOf searches the whole answer for
 * a word. Most tests then compare the attributes at that word with values taken from the same
 * configuration, so a change of default styling does not break them. The JSON tests at the end
 * check formula data by itself, both as a round trip and byte for byte.
 */
#include "markdown/inline/InlineConversion.h"
#include "markdown/inline/LatexAttachmentData.h"
#include "markdown/parser/MarkdownParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;

namespace {

using Block = MarkdownRenderable;

const MarkdownRenderConfig& config() {
    return MarkdownRenderConfig::defaultConfig();
}

// The inline content of the first paragraph or heading, wherever it stands.
AttributedString content(const char* markdown, const MarkdownRenderConfig& with = config()) {
    // Keeps the blocks alive while the pointer below walks into them; the text is returned by
    // value, so it outlives them.
    const RenderableBlocks blocks =
        MarkdownParserImpl().parse(QString::fromUtf8(markdown), with).result().renderables;
    const Block* block = &blocks[0];
    // Steps into the first child of the first item until a text is reached. For "- **Term**: text"
    // that is the list, then its item's paragraph. A table gives its first body cell, not its
    // header, and a block of another kind gives an empty text.
    while (true) {
        if (const auto* paragraph = block->as<Block::Paragraph>())
            return paragraph->content;
        if (const auto* heading = block->as<Block::Heading>())
            return heading->content;
        if (const auto* list = block->as<Block::UnorderedList>())
            block = &list->items.at(0).children.at(0);
        else if (const auto* table = block->as<Block::Table>())
            return table->rows.at(0).at(0);
        else
            return {};
    }
}

// The attributes of the first character of a word in the converted text.
TextAttributes at(const AttributedString& text, const char* word) {
    // Finds the first occurrence, so a test must pick a word that does not appear earlier in its
    // text, even as part of a longer word.
    const qsizetype index = text.string().indexOf(QString::fromUtf8(word));
    EXPECT_GE(index, 0) << word;
    return text.attributesAt(index);
}

// The first text of any block, however nested, that holds the word.
std::optional<AttributedString> textWith(const std::vector<Block>& blocks, const QString& word) {
    const auto holds = [&](const AttributedString& text) { return text.string().contains(word); };
    for (const Block& block : blocks) {
        // Gathers the block's own texts first and tests them together below, with table headers
        // before body cells. A list adds nothing here, because its items are searched by
        // recursion.
        std::vector<AttributedString> texts;
        if (const auto* paragraph = block.as<Block::Paragraph>())
            texts.push_back(paragraph->content);
        else if (const auto* heading = block.as<Block::Heading>())
            texts.push_back(heading->content);
        else if (const auto* table = block.as<Block::Table>()) {
            texts.insert(texts.end(), table->headers.begin(), table->headers.end());
            for (const QList<AttributedString>& row : table->rows)
                texts.insert(texts.end(), row.begin(), row.end());
        } else {
            const ListItems* items = nullptr;
            if (const auto* list = block.as<Block::UnorderedList>())
                items = &list->items;
            else if (const auto* ordered = block.as<Block::OrderedList>())
                items = &ordered->items;
            // A block that is neither kind of list leaves the pointer null, and the empty list
            // then makes the loop run zero times.
            for (const MarkdownListItem& item : items ? *items : ListItems{}) {
                if (auto found = textWith(item.children, word))
                    return found;
            }
        }
        for (const AttributedString& text : texts) {
            if (holds(text))
                return text;
        }
    }
    // Reached when no block holds the word, and also the result for a nested level without it,
    // which lets the search go on with the next item.
    return std::nullopt;
}

// The attributes of a word wherever it stands in the converted answer.
TextAttributes attributesOf(const char* markdown, const char* word, const MarkdownRenderConfig& with = config()) {
    const QString needle = QString::fromUtf8(word);
    const RenderableBlocks blocks = MarkdownParserImpl().parse(QString::fromUtf8(markdown), with).result().renderables;
    // Copied into a vector because textWith takes that type, the one in which list items keep
    // their children.
    const std::optional<AttributedString> text = textWith(std::vector<Block>(blocks.begin(), blocks.end()), needle);
    EXPECT_TRUE(text.has_value()) << word;
    // A missing word has already failed the expectation above; default attributes let the test
    // carry on to its other cases.
    return text ? text->attributesAt(text->string().indexOf(needle)) : TextAttributes{};
}

// Empty when there is no attachment at the index, when the attachment is of another type, as a
// citation pill is, or when its contents do not parse as formula data.
std::optional<LatexAttachmentData> formulaAt(const AttributedString& text, qsizetype index) {
    const TextAttributes attributes = text.attributesAt(index);
    if (!attributes.attachment || attributes.attachment->fileType() != QLatin1String(TextAttachment::kGenericDataType))
        return std::nullopt;
    return LatexAttachmentData::fromJson(attributes.attachment->contents());
}

}  // namespace

TEST(InlineConversionTest, BreaksBecomeLineFeeds) {
    EXPECT_EQ(content("one\ntwo").string(), QStringLiteral("one\ntwo"));
    // Two trailing spaces make a hard break in Markdown. It gives the same single line feed as the
    // soft break above, and the spaces themselves are dropped.
    EXPECT_EQ(content("one  \ntwo").string(), QStringLiteral("one\ntwo"));
}

TEST(InlineConversionTest, NestedEmphasisPicksTheFacesOfTheBlock) {
    const TextFonts& paragraph = config().paragraphStyle.textFonts;
    const TextFonts& heading = config().headingStyle.h1Font;
    struct Case {
        const char* name;
        const char* markdown;
        const char* word;
        // Optional because a configured face may be absent, and the attribute it is compared with
        // may be unset too.
        std::optional<QFont> font;
    };
    // Emphasis and strong combine to the same face whichever is outside, and strong within strong
    // stays plain bold. The heading rows use the h1 faces, except that a link brings its own font
    // even there.
    const Case cases[] = {
        {"emphasis", "a *word*", "word", paragraph.italic},
        {"strong", "a **word**", "word", paragraph.bold},
        {"emphasis inside strong", "**a *word***", "word", paragraph.boldItalic},
        {"strong inside emphasis", "*a **word***", "word", paragraph.boldItalic},
        {"strong inside strong", "**a **word** b**", "word", paragraph.bold},
        {"heading faces", "# a *word*", "word", heading.italic},
        {"link font replaces the block's", "# [word](http://x.org)", "word", config().inlineStyle.linkTextFont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at(content(c.markdown), c.word).font, c.font);
    }
}

TEST(InlineConversionTest, AbsentFacesLeaveTheRunWithoutAFont) {
    // A copy of the default faces with only italic removed, so that a difference in the result can
    // come from nothing else.
    TextFonts fonts = config().paragraphStyle.textFonts;
    fonts.italic.reset();
    const MarkdownRenderConfig without =
        config().withParagraphStyle(MarkdownTextStyle{fonts, config().paragraphStyle.textColor});
    // The missing face is not replaced by the normal one: the run has no font at all, while the
    // text before it in the same paragraph keeps the normal font.
    EXPECT_EQ(at(content("a *word*", without), "word").font, std::nullopt);
    EXPECT_EQ(at(content("a *word*", without), "a").font, fonts.normal);
}

TEST(InlineConversionTest, OnlyTheLeadInOfAListItemIsColouredBold) {
    const Color& lead = config().inlineStyle.boldTextColor;
    MarkdownInlineTextStyle inlineStyle = config().inlineStyle;
    inlineStyle.boldTextColor = Color(QColor(Qt::red));
    const MarkdownRenderConfig red = config().withInlineStyle(inlineStyle);
    const Color& plain = config().paragraphStyle.textColor;
    ASSERT_EQ(lead, plain);  // the defaults agree, so the test uses its own colour
    struct Case {
        const char* name;
        const char* markdown;
        bool coloured;
    };
    // The same strong word is coloured only when it opens a list item; outside a list, or after
    // other text in the item, it keeps the paragraph colour.
    const Case cases[] = {
        {"lead-in", "- **Term**: text", true},
        {"plain paragraph", "**Term**: text", false},
        {"later in the item", "- a **Term**", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at(content(c.markdown, red), "Term").foregroundColor, c.coloured ? Color(QColor(Qt::red)) : plain);
    }
    // The blank line and the two-space indent keep the second paragraph inside the same item, as
    // child 1. The content helper only follows child 0, so this one is fetched by hand. Opening a
    // later paragraph does not make a strong word a lead-in.
    const RenderableBlocks blocks =
        MarkdownParserImpl().parse(QStringLiteral("- a\n\n  **Term** b"), red).result().renderables;
    const auto* list = blocks[0].as<Block::UnorderedList>();
    const auto* second = list->items.at(0).children.at(1).as<Block::Paragraph>();
    EXPECT_EQ(at(second->content, "Term").foregroundColor, plain);
}

TEST(InlineConversionTest, LinksStrikethroughAndCode) {
    const MarkdownInlineTextStyle& style = config().inlineStyle;
    const AttributedString text = content("[site](http://x.org/a%20b) ~~gone~~ `code` [none]() [bad](http://[x)");
    const TextAttributes link = at(text, "site");
    EXPECT_EQ(link.link, QUrl(QStringLiteral("http://x.org/a%20b")));
    // Links are told apart by colour alone; the expected underline style is explicitly none.
    EXPECT_EQ(link.underlineStyle, TextAttributes::kUnderlineStyleNone);
    EXPECT_EQ(link.foregroundColor, style.linkTextColor);

    const TextAttributes struck = at(text, "gone");
    EXPECT_EQ(struck.strikethroughStyle, TextAttributes::kStrikethroughStyleSingle);
    // The line takes the colour of the text it crosses: the paragraph's here, but the link colour
    // when the struck word is inside a link, as the next test checks.
    EXPECT_EQ(struck.strikethroughColor, config().paragraphStyle.textColor);

    const TextAttributes code = at(text, "code");
    EXPECT_EQ(code.font, style.codeTextFont);
    EXPECT_EQ(code.foregroundColor, style.codeTextColor);
    EXPECT_EQ(code.backgroundColor, style.codeBackgroundColor);
    EXPECT_EQ(code.underlineStyle, TextAttributes::kUnderlinePatternDot);
    EXPECT_EQ(code.underlineColor, style.codeUnderlineColor);

    // An empty destination and a host with an unclosed bracket both leave the words in the text,
    // just without a link.
    EXPECT_FALSE(at(text, "none").link.has_value());
    EXPECT_FALSE(at(text, "bad").link.has_value());
}

// A nested style is the same whatever styles of the same kind came before it in other containers:
// a word styled after others reads as it does alone.
TEST(InlineConversionTest, NestedStylesDependOnlyOnTheirOwnContainer) {
    // Red sets the lead-in colour apart from the paragraph colour; with the defaults the two are
    // equal and the lead-in rows could not fail.
    MarkdownInlineTextStyle red = config().inlineStyle;
    red.boldTextColor = Color(QColor(Qt::red));
    const MarkdownRenderConfig leadIn = config().withInlineStyle(red);
    // The first snippet puts other styles before the word; the second has the word in the same
    // kind of container without them. The attributes must be equal, so no expected style needs to
    // be spelled out.
    struct Case {
        const char* name;
        const char* after;
        const char* alone;
        const MarkdownRenderConfig& config;
    };
    const Case cases[] = {
        {"strike-through after one in a link", "[~~a~~](http://x.org) ~~word~~", "~~word~~", config()},
        {"strike-through in a link after a plain one", "~~a~~ [~~word~~](http://x.org)", "[~~word~~](http://x.org)",
         config()},
        {"strike-through in strong after one in emphasis", "*~~a~~* **~~word~~**", "**~~word~~**", config()},
        {"emphasis after one in strong", "***a*** *word*", "*word*", config()},
        {"emphasis in strong after a plain one", "*a* **b *word***", "**b *word***", config()},
        {"code after code in a link", "[`a`](http://x.org) `word`", "`word`", config()},
        {"code in a link after plain code", "`a` [`word`](http://x.org)", "[`word`](http://x.org)", config()},
        {"paragraph after a heading", "# ~~a~~ *b* `c`\n\n~~word~~ *word2* `word3`", "~~word~~ *word2* `word3`",
         config()},
        {"body cell after a head cell", "| *a* ~~b~~ |\n|---|\n| *word* ~~word2~~ |", "| h |\n|---|\n| *word* ~~word2~~ |",
         config()},
        {"later strong after a lead-in", "- **a** then **word**", "- then **word**", leadIn},
        {"lead-in after a strong elsewhere", "**a**\n\n- **word**", "- **word**", leadIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* word : {"word", "word2", "word3"}) {
            // The second snippet decides which words apply: most rows have only "word", while the
            // heading row has all three.
            if (!QByteArray(c.alone).contains(word))
                continue;
            SCOPED_TRACE(word);
            // Compares whole attribute sets, so a leftover font, colour or underline from an
            // earlier run shows up here as well.
            EXPECT_EQ(attributesOf(c.after, word, c.config), attributesOf(c.alone, word, c.config));
        }
    }
    // The alone forms are what they claim to be.
    EXPECT_EQ(attributesOf("[~~word~~](http://x.org)", "word").strikethroughColor, config().inlineStyle.linkTextColor);
    // Equality between two snippets would also hold if both were wrong, so the lead-in colour is
    // checked against a fixed value.
    EXPECT_EQ(attributesOf("- **word**", "word", leadIn).foregroundColor, Color(QColor(Qt::red)));
}

TEST(InlineConversionTest, FormulasBecomeAttachmentsWithTheirJson) {
    // Different light and dark colours, so that mixing up the two members in the JSON would be
    // noticed.
    QColor colour(0x12, 0x34, 0x56);
    const MarkdownRenderConfig opaque = config().withParagraphStyle(
        MarkdownTextStyle{config().paragraphStyle.textFonts, Color::dynamic(colour, QColor(0xAB, 0xCD, 0xEF))});
    const AttributedString paragraph = content("a \\(x^2\\) b", opaque);
    // The whole formula, delimiters included, shrinks to one placeholder character. The "a" and
    // the space take indexes 0 and 1, so the attachment is at 2.
    EXPECT_EQ(paragraph.string(), QStringLiteral("a \uFFFC b"));
    const auto data = formulaAt(paragraph, 2);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->latex, QStringLiteral("x^2"));
    EXPECT_EQ(data->fontSize, fontPointSize(config().paragraphStyle.textFonts.normal));
    EXPECT_EQ(data->lightTextColor, QStringLiteral("#123456"));
    EXPECT_EQ(data->darkTextColor, QStringLiteral("#ABCDEF"));
    EXPECT_FALSE(paragraph.attributesAt(2).font.has_value());

    // The heading marker is not part of the text, so the index is 2 again. The size follows the h1
    // font, but the colour is still the one set on the paragraph style.
    const auto inHeading = formulaAt(content("# a \\(x\\)", opaque), 2);
    ASSERT_TRUE(inHeading);
    EXPECT_EQ(inHeading->fontSize, fontPointSize(config().headingStyle.h1Font.normal));
    EXPECT_EQ(inHeading->lightTextColor, QStringLiteral("#123456"));

    // Typeset adapted to the typesetter; as written for when it cannot be.
    const auto adapted = formulaAt(content("\\(\\dfrac{f'}{2}\\)"), 0);
    ASSERT_TRUE(adapted);
    // Two changes are made for typesetting: \dfrac becomes \frac, and the apostrophe becomes
    // ^\prime. The written form keeps both as they were.
    EXPECT_EQ(adapted->latex, QStringLiteral("\\frac{f^\\prime}{2}"));
    EXPECT_EQ(adapted->written(), QStringLiteral("\\dfrac{f'}{2}"));
    // Nothing had to be adapted in this one, so the written form is the same as the LaTeX.
    EXPECT_EQ(data->written(), QStringLiteral("x^2"));

    // A code span that holds a complete formula becomes an attachment, even when nothing stands
    // between the delimiters.
    const auto empty = formulaAt(content("`\\(\\)`"), 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->latex, QString());

    // Without the closing delimiter there is no formula: the span stays code, with its characters
    // and the code font.
    const AttributedString open = content("`\\(x`");
    EXPECT_EQ(open.string(), QStringLiteral("\\(x"));
    EXPECT_EQ(open.attributesAt(0).font, config().inlineStyle.codeTextFont);
}

TEST(InlineConversionTest, CitationsDeeperInsideBecomePillsWithoutALink) {
    const char* markdown =
        "*see [9F742443](https://example.com/a?citationMarker=9F742443&citationTitle=Wiki&citationA11yValue=W)*";
    const AttributedString pill = content(markdown);
    EXPECT_EQ(pill.string(), QStringLiteral("see \uFFFC"));
    // "see " fills indexes 0 to 3, so the pill is at 4. Its attachment has the URL type rather
    // than the generic one used for formulas, and the surrounding run carries no link of its own.
    const TextAttributes attributes = pill.attributesAt(4);
    ASSERT_NE(attributes.attachment, nullptr);
    EXPECT_EQ(attributes.attachment->fileType(), QLatin1String(TextAttachment::kUrlType));
    EXPECT_FALSE(attributes.link.has_value());

    // With citations switched off, the same Markdown is an ordinary link that shows its label.
    MarkdownRenderConfig off = config();
    off.citationConfig.isEnabled = false;
    const AttributedString link = content(markdown, off);
    EXPECT_EQ(link.string(), QStringLiteral("see 9F742443"));
    EXPECT_TRUE(at(link, "9F742443").link.has_value());
}

TEST(InlineConversionTest, ImagesInsideEmphasisLeaveNothing) {
    // The alt text is dropped too. The spaces on both sides of the image stay, which is why two
    // stand between b and c.
    EXPECT_EQ(content("a *b ![alt](i.png) c*").string(), QStringLiteral("a b  c"));
}

TEST(InlineConversionTest, FormulaJsonNeedsEveryMemberWithItsType) {
    // The last member is the text as written; it is absent here because nothing was adapted.
    const LatexAttachmentData data{QStringLiteral("x"), 17, QStringLiteral("#000000"), QStringLiteral("#FFFFFF"),
                                   std::nullopt};
    EXPECT_EQ(LatexAttachmentData::fromJson(data.toJson().value()), data);
    // Quotes, backslashes, control characters, a CJK character and one beyond the basic plane must
    // all survive the round trip, as must a fractional size and a colour with eight digits.
    const LatexAttachmentData awkward{QStringLiteral("\\frac{\"a\"}{b}\n\t\x01 中 𝐀"), 12.5,
                                      QStringLiteral("#80FF0000"), QStringLiteral("#000000"), std::nullopt};
    EXPECT_EQ(LatexAttachmentData::fromJson(awkward.toJson().value()), awkward);
    const LatexAttachmentData adapted{QStringLiteral("f^\\prime"), 17, QStringLiteral("#000000"),
                                      QStringLiteral("#FFFFFF"), QStringLiteral("f'")};
    EXPECT_EQ(LatexAttachmentData::fromJson(adapted.toJson().value()), adapted);
    struct Case {
        const char* name;
        const char* json;
        bool valid;
    };
    // Size and LaTeX must have the right type and the dark colour must be present. The written
    // text may be left out, but when it is there it must be a string.
    const Case cases[] = {
        {"complete", R"({"latex":"x","fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})", true},
        {"size as text", R"({"latex":"x","fontSize":"17","lightTextColor":"#000000","darkTextColor":"#FFFFFF"})",
         false},
        {"missing colour", R"({"latex":"x","fontSize":17,"lightTextColor":"#000000"})", false},
        {"latex as number", R"({"latex":1,"fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})",
         false},
        {"written text", R"({"latex":"x","fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF","writtenLatex":"y"})",
         true},
        {"written as number",
         R"({"latex":"x","fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF","writtenLatex":1})", false},
        {"not an object", "[]", false},
        {"not json", "latex", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LatexAttachmentData::fromJson(c.json).has_value(), c.valid);
    }
    // JSON has no way to write NaN, so no text is produced. The extra parentheses keep the
    // preprocessor from splitting the macro argument at the commas inside the braces.
    EXPECT_FALSE((LatexAttachmentData{QStringLiteral("x"), std::nan(""), {}, {}, std::nullopt}.toJson().has_value()));
}

// Attachments compare by their bytes, so the text a formula writes stays the same to the byte.
TEST(InlineConversionTest, FormulaJsonIsWrittenToTheByte) {
    const QString black = QStringLiteral("#000000");
    const QString white = QStringLiteral("#FFFFFF");
    struct Case {
        const char* name;
        LatexAttachmentData data;
        const char* json;
    };
    const Case cases[] = {
        {"plain", {QStringLiteral("x^2"), 17, black, white, std::nullopt},
         R"({"latex":"x^2","fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"escaped ASCII", {QStringLiteral("\\frac{\"a\"}{b}\n\r\t\x01\x1f\x7f"), 17, black, white, std::nullopt},
         "{\"latex\":\"\\\\frac{\\\"a\\\"}{b}\\n\\r\\t\\u0001\\u001f\x7f\",\"fontSize\""
         R"(:17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"beyond ASCII", {QString::fromUtf8("\"\xE4\xB8\xAD\" \xF0\x9D\x90\x80\x7f\t\x02"), 17, black, white, std::nullopt},
         "{\"latex\":\"\\\"\xE4\xB8\xAD\\\" \xF0\x9D\x90\x80\x7f\\t\\u0002\",\"fontSize\":17,"
         "\"lightTextColor\":\"#000000\",\"darkTextColor\":\"#FFFFFF\"}"},
        {"written as well", {QStringLiteral("f^\\prime"), 17, black, white, QStringLiteral("f'")},
         R"({"latex":"f^\\prime","fontSize":17,"lightTextColor":"#000000","darkTextColor":"#FFFFFF","writtenLatex":"f'"})"},
        {"empty", {QString(), 0, QString(), QString(), QString()},
         R"({"latex":"","fontSize":0,"lightTextColor":"","darkTextColor":"","writtenLatex":""})"},
        {"fractional size", {QStringLiteral("x"), 12.5, black, white, std::nullopt},
         R"({"latex":"x","fontSize":12.5,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"negative size", {QStringLiteral("x"), -3, black, white, std::nullopt},
         R"({"latex":"x","fontSize":-3,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"negative zero", {QStringLiteral("x"), -0.0, black, white, std::nullopt},
         R"({"latex":"x","fontSize":0,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"large size", {QStringLiteral("x"), 123456, black, white, std::nullopt},
         R"({"latex":"x","fontSize":123456,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
        {"tiny size", {QStringLiteral("x"), 1e-7, black, white, std::nullopt},
         R"({"latex":"x","fontSize":1e-07,"lightTextColor":"#000000","darkTextColor":"#FFFFFF"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.data.toJson(), QByteArray(c.json));
    }
}

// The byte-order mark opens the emphasised text on purpose: QString::fromUtf8 skips one at the
// start of its input, so decoding that piece by itself would lose it.
TEST(InlineConversionTest, TextKeepsEveryCharacterOfTheTree) {
    // A byte-order mark inside the text is a character like any other; so are CJK and astral ones.
    const char* markdown = "a *\xEF\xBB\xBF" "b* \xE4\xB8\xAD \xF0\x9D\x90\x80";
    // The mark is not at the start of this string, so it survives the decoding here. The literal
    // is split before "b" because that letter is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(content(markdown).string(), QString::fromUtf8("a \xEF\xBB\xBF" "b \xE4\xB8\xAD \xF0\x9D\x90\x80"));
}

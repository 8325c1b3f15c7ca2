/*
 * Checks that styled text and the blocks of a rendered document act as plain values: two of them
 * are equal when their contents are, however they were assembled and whatever storage they share.
 * The text tests build one string along different paths (append, appendUtf8, modifyAttributes, a
 * style cache) and compare the runs that result. The model tests do the same for
 * MarkdownRenderable cases and for RenderableBlocks, whose copies share runs until they grow
 * apart. Helpers at the top make fresh values on each call, so equality cannot come from comparing
 * an object with itself.
 */
#include "markdown/models/AttributedString.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QThread>

#include <vector>

using namespace vontel::markdown;

namespace {

// font is the face in use while typography is the family it belongs to, and both come from the
// same base fonts. Tests that want another style change one field of this result.
TextAttributes bodyAttributes() {
    TextAttributes attributes;
    attributes.font = Typography::baseTextFonts().normal;
    attributes.typography = Typography::baseTextFonts();
    attributes.foregroundColor = ColorTokens::foregroundPrimary750();
    return attributes;
}

AttributedString text(const QString& string) {
    return AttributedString(string, bodyAttributes());
}

// The id goes to the paragraph inside, as the item has none of its own here. The last two values
// say that it does not start with bold text and has no checkbox, which is different from an
// unchecked one.
MarkdownListItem item(const QString& id, const QString& string) {
    return MarkdownListItem{{MarkdownRenderable::Paragraph{id, text(string)}}, false, std::nullopt};
}

}  // namespace

TEST(AttributedStringTest, MergesEqualNeighboursAndSplitsOnChange) {
    AttributedString string = text(QStringLiteral("Hello "));
    string.append(text(QStringLiteral("world")));
    // The two pieces carry separately made but equal attributes, so they must merge by content: 6
    // + 5 characters in one run of 11. ASSERT stops the test here, since the lines below index
    // into the runs.
    ASSERT_EQ(string.runs().size(), 1);
    EXPECT_EQ(string.runs()[0].length, 11);

    // Offset 6 and length 5 cover exactly "world". The run is cut there, leaving 0 to 5 without a
    // link and 6 to 10 with one, and the checks at 5 and 6 sit on both sides of the cut.
    string.modifyAttributes(6, 5, [](TextAttributes& attributes) { attributes.link = QUrl(QStringLiteral("https://e.com")); });
    ASSERT_EQ(string.runs().size(), 2);
    EXPECT_EQ(string.runs()[1].start, 6);
    EXPECT_FALSE(string.attributesAt(5).link.has_value());
    EXPECT_TRUE(string.attributesAt(6).link.has_value());

    // Built in different pieces, the same styled text is the same value.
    AttributedString pieces = text(QStringLiteral("Hello"));
    // The space is appended apart from "Hello" but in the same style, so it joins the first run
    // and both strings end up with the same two runs.
    pieces.append(QStringLiteral(" "), bodyAttributes());
    TextAttributes linked = bodyAttributes();
    linked.link = QUrl(QStringLiteral("https://e.com"));
    pieces.append(QStringLiteral("world"), linked);
    EXPECT_EQ(pieces, string);
}

// Runs of one style hold one attributes object; changing a copy's attributes must leave the
// original and every other holder of that object as they were.
TEST(AttributedStringTest, RunsShareAttributesThatNoChangeReaches) {
    const TextAttributes body = bodyAttributes();
    TextAttributes linked = body;
    linked.link = QUrl(QStringLiteral("https://e.com"));
    // A Style wraps its attributes once, so each append made with it can hand over the same object
    // instead of a copy.
    const AttributedString::Style bodyStyle(body);
    const AttributedString::Style linkStyle(linked);

    AttributedString shared;
    shared.append(QStringLiteral("a"), bodyStyle);
    shared.appendUtf8("b", bodyStyle);
    shared.append(QStringLiteral("c"), linkStyle);
    shared.append(QStringLiteral("d"), bodyStyle);
    // "a" and "b" merge although one came as UTF-16 and the other as UTF-8; "c" breaks the run,
    // and "d" cannot join the first one across it. That gives lengths 2, 1 and 1.
    ASSERT_EQ(shared.runs().size(), 3);
    EXPECT_EQ(shared.runs()[0].length, 2);
    // The first and last run were both made from bodyStyle and so hold one object, even though
    // they are not neighbours.
    EXPECT_EQ(shared.runs()[0].shared, shared.runs()[2].shared);

    // Made apart, value by value, the same text is the same value.
    AttributedString apart = text(QStringLiteral("ab"));
    apart.append(QStringLiteral("c"), linked);
    apart.append(QStringLiteral("d"), bodyAttributes());
    EXPECT_EQ(apart, shared);

    AttributedString changed = shared;
    // Only "d" is changed, in the copy. Its attributes object is also held by the "ab" run of the
    // copy, by two runs of the original and by bodyStyle, so writing to it in place would show up
    // in the checks that follow.
    changed.modifyAttributes(3, 1, [](TextAttributes& attributes) { attributes.kern = 2; });
    EXPECT_FALSE(shared.attributesAt(3).kern.has_value());
    EXPECT_FALSE(changed.attributesAt(0).kern.has_value());
    EXPECT_EQ(changed.attributesAt(3).kern, 2);
    EXPECT_EQ(bodyStyle.attributes(), body);
    EXPECT_NE(changed, shared);
}

// Texts converted together share the objects of equal styles, and never one of another style,
// however many styles pass through the cache.
TEST(AttributedStringTest, StyleCacheSharesOnlyEqualAttributes) {
    AttributedString::StyleCache cache;
    std::vector<TextAttributes> styles;
    // Twenty entries but ten distinct styles: kern runs from 0 to 9 twice, so entry i equals entry
    // i + 10.
    for (int i = 0; i < 20; ++i) {
        TextAttributes attributes = bodyAttributes();
        attributes.kern = i % 10;
        styles.push_back(attributes);
    }
    std::vector<AttributedString::SharedAttributes> handed;
    for (const TextAttributes& attributes : styles)
        handed.push_back(cache.shared(attributes));
    // Checked after all the styles have gone through, so that an object handed out early and later
    // altered or reused for another style would be noticed.
    for (size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(*handed[i], styles[i]) << i;
    EXPECT_NE(handed[0], handed[1]);
    // The last few styles are still at hand.
    EXPECT_EQ(cache.shared(styles[19]), handed[19]);
    // Entry 9 has the same kern as entry 19, so the cache must answer with the object last handed
    // out for that style. Comparing with handed[9] would instead demand that the cache kept its
    // oldest objects.
    EXPECT_EQ(cache.shared(styles[9]), handed[19]);
}

TEST(AttributedStringTest, AttachmentsCompareByContent) {
    // a and b are separate objects with the same bytes and type, and c differs in one byte, so a
    // comparison by pointer would fail the first check below.
    auto a = std::make_shared<TextAttachment>(QByteArray("{\"latex\":\"x\"}"), QString::fromLatin1(TextAttachment::kGenericDataType));
    auto b = std::make_shared<TextAttachment>(QByteArray("{\"latex\":\"x\"}"), QString::fromLatin1(TextAttachment::kGenericDataType));
    auto c = std::make_shared<TextAttachment>(QByteArray("{\"latex\":\"y\"}"), QString::fromLatin1(TextAttachment::kGenericDataType));
    const AttributedString first = AttributedString::fromAttachment(a);
    EXPECT_EQ(first.string(), QString(TextAttachment::kCharacter));
    EXPECT_EQ(first, AttributedString::fromAttachment(b));
    EXPECT_NE(first, AttributedString::fromAttachment(c));
    // The placeholder character on its own is not an attachment: the text is the same, but the
    // attributes differ.
    EXPECT_NE(first, AttributedString(QString(TextAttachment::kCharacter)));
}

// UTF-8 from the parser is decoded as the library decodes it, well-formed or not, and appended
// after text already there as one run. A byte order mark is a character of the text here.
TEST(AttributedStringTest, AppendsUtf8AsTheLibraryDecodesIt) {
    const QByteArray cases[] = {
        "plain ascii",
        "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 end",  // two, three and four bytes
        "\xEF\xBB\xBFmark first",
        "cut \xE4\xB8",                                               // a sequence cut short at the end
        "cut \xE4\xB8 inside",                                        // and in the middle
        "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF",          // overlong forms
        "surrogate \xED\xA0\x80 and beyond \xF4\x90\x80\x80",       // encoded surrogate, past U+10FFFF
        "stray \x80\xBF" " continuation and \xFF\xFE" " bytes",
        "\xC2\xA0\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",  // edges of each length
    };
    for (const QByteArray& utf8 : cases) {
        // Stateless makes a sequence cut short at the end an error at once, rather than holding it
        // back for a next call, and ConvertInitialBom keeps a leading byte order mark in the text.
        // Without either, the reference would drop characters that appendUtf8 must produce.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder.decode(utf8);
        // Starting from "x" puts the decoded text behind existing characters, so a wrong write
        // position or a second run would show.
        AttributedString string = text(QStringLiteral("x"));
        string.appendUtf8(utf8, bodyAttributes());
        EXPECT_EQ(string.string(), QStringLiteral("x") + decoded) << utf8.toHex().constData();
        ASSERT_EQ(string.runs().size(), 1);
        // Lengths count UTF-16 units, not bytes or characters. The second case has 21 bytes and
        // decodes to 14 units, the emoji taking two, so with the "x" the run must be 15 long.
        EXPECT_EQ(string.runs()[0].length, string.length());
    }
}

TEST(RenderModelTest, EqualityComparesCaseAndEveryField) {
    using R = MarkdownRenderable;
    const AttributedString body = text(QStringLiteral("body"));
    AttributedString recoloured = body;
    // Both variants start as copies of body, so the changes must leave body itself alone;
    // otherwise the pairs below that expect a difference would compare equal.
    recoloured.modifyAttributes(0, 4, [](TextAttributes& attributes) { attributes.foregroundColor = ColorTokens::accent600(); });
    AttributedString refaced = body;
    refaced.modifyAttributes(0, 4, [](TextAttributes& attributes) { attributes.font = Typography::smallTextFonts().normal; });

    // The outcome is part of each row, so pairs that must match and pairs that must differ go
    // through one loop.
    struct Case {
        const char* name;
        R left;
        R right;
        bool equal;
    };
    // The parted code rows place the cut so that each stretch of the comparison is reached. "a" +
    // "bcd" against "axc" + "d" differs at index 1, in the tail of one and the head of the other;
    // "ab" + "cd" against "a" + "bcx" differs at index 3, in both tails. Either pair has the same
    // total length, so length alone cannot tell them apart.
    const Case cases[] = {
        {"equal paragraphs", R::Paragraph{"0", body}, R::Paragraph{"0", text(QStringLiteral("body"))}, true},
        {"a colour changed", R::Paragraph{"0", body}, R::Paragraph{"0", recoloured}, false},
        {"a font changed", R::Paragraph{"0", body}, R::Paragraph{"0", refaced}, false},
        {"same text, other id", R::Paragraph{"0", body}, R::Paragraph{"1", body}, false},
        {"absent language is not an empty one", R::CodeBlock{"0", std::nullopt, QStringLiteral("x")},
         R::CodeBlock{"0", QString(), QStringLiteral("x")}, false},
        {"equal code blocks", R::CodeBlock{"0", QStringLiteral("py"), QStringLiteral("x")},
         R::CodeBlock{"0", QStringLiteral("py"), QStringLiteral("x")}, true},
        // A streamed block holds its kept part apart from the rest: where it is parted does not count.
        {"code parted elsewhere", R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("ab\n"), QStringLiteral("cd\n"))},
         R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("a"), QStringLiteral("b\ncd\n"))}, true},
        {"code parted and whole", R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("ab\n"), QStringLiteral("cd\n"))},
         R::CodeBlock{"0", std::nullopt, QStringLiteral("ab\ncd\n")}, true},
        {"code differing in the other's head", R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("a"), QStringLiteral("bcd"))},
         R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("axc"), QStringLiteral("d"))}, false},
        {"code differing in the tails", R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("ab"), QStringLiteral("cd"))},
         R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("a"), QStringLiteral("bcx"))}, false},
        {"code that is one's head alone", R::CodeBlock{"0", std::nullopt, JoinedText(QStringLiteral("ab"), QString())},
         R::CodeBlock{"0", std::nullopt, JoinedText(QString(), QStringLiteral("ab"))}, true},
        {"table differing only in raw Markdown", R::Table{"0", {body}, {{body}}, QStringLiteral("| a |")},
         R::Table{"0", {body}, {{body}}, QStringLiteral("| b |")}, false},
        {"raw Markdown parted elsewhere", R::Table{"0", {body}, {{body}}, JoinedText(QStringLiteral("| a |\n"), QStringLiteral("| b |"))},
         R::Table{"0", {body}, {{body}}, QStringLiteral("| a |\n| b |")}, true},
        {"ordered is not unordered", R::OrderedList{"0", {item("0-0-0", "a")}},
         R::UnorderedList{"0", {item("0-0-0", "a")}, 0}, false},
        {"nesting level counts", R::UnorderedList{"0", {item("0-0-0", "a")}, 0},
         R::UnorderedList{"0", {item("0-0-0", "a")}, 1}, false},
        {"checkbox absent is not unchecked", R::UnorderedList{"0", {item("0-0-0", "a")}, 0},
         R::UnorderedList{"0", {MarkdownListItem{item("0-0-0", "a").children, false, MarkdownListItem::Checkbox::unchecked}}, 0},
         false},
        {"startsWithBold counts", R::OrderedList{"0", {item("0-0-0", "a")}},
         R::OrderedList{"0", {MarkdownListItem{item("0-0-0", "a").children, true, std::nullopt}}}, false},
        {"latex by content", R::Latex{"0", "x^2", "$$x^2$$"}, R::Latex{"0", "x^3", "$$x^2$$"}, false},
        {"latex by source", R::Latex{"0", "x^2", "$$x^2$$"}, R::Latex{"0", "x^2", "\\[x^2\\]"}, false},
        {"thematic breaks by id", R::ThematicBreak{"3"}, R::ThematicBreak{"3"}, true},
        {"text leaf is not a level holding it",
         R::BlockQuote{"0", {BlockQuoteType::nested({BlockQuoteType::text("a")})}},
         R::BlockQuote{"0", {BlockQuoteType::nested({BlockQuoteType::nested({BlockQuoteType::text("a")})})}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the result of == with the expected flag, which covers both outcomes without a
        // separate macro for each.
        EXPECT_EQ(c.left == c.right, c.equal);
    }
    EXPECT_NE(BlockQuoteType::text("a"), BlockQuoteType::nested({BlockQuoteType::text("a")}));
    // The hash has to take in the nesting too, not just the text of the leaves, or a leaf and a
    // level around it would collide.
    EXPECT_NE(qHash(BlockQuoteType::text("a")), qHash(BlockQuoteType::nested({BlockQuoteType::text("a")})));
}

TEST(RenderModelTest, IdentityIsTheIdOfWhicheverCase) {
    const MarkdownRenderable heading = MarkdownRenderable::Heading{"2", 6, text(QStringLiteral("h"))};
    EXPECT_EQ(heading.id(), QStringLiteral("2"));
    ASSERT_NE(heading.as<MarkdownRenderable::Heading>(), nullptr);
    EXPECT_EQ(heading.as<MarkdownRenderable::Heading>()->level, 6);
    // Asking for a case the block does not hold gives a null pointer, so callers can test for a
    // case and read it in one step.
    EXPECT_EQ(heading.as<MarkdownRenderable::Paragraph>(), nullptr);
    // The position of Heading among the alternatives is fixed here; reordering them changes this
    // number.
    EXPECT_EQ(heading.value().index(), 2u);
}

TEST(RenderModelTest, EmptyDocumentAndCrossThreadHandOver) {
    EXPECT_EQ(RenderableDocument::empty(), RenderableDocument{});
    EXPECT_TRUE(RenderableDocument::empty().renderables.empty());

    // A document built on a worker thread reads the same on this one.
    RenderableDocument built;
    // The worker writes to built through a reference, so built must outlive the thread, and
    // nothing may read it before wait() returns.
    QThread* worker = QThread::create([&built] {
        built.renderables.push_back(MarkdownRenderable::Paragraph{"0", text(QStringLiteral("from a worker"))});
        built.renderables.push_back(MarkdownRenderable::OrderedList{"1", {item("0-0-1", "a")}});
    });
    worker->start();
    worker->wait();
    // QThread::create leaves ownership with the caller, and a QThread may be deleted only once it
    // has finished, hence after wait().
    delete worker;
    const RenderableDocument expected{{MarkdownRenderable::Paragraph{"0", text(QStringLiteral("from a worker"))},
                                       MarkdownRenderable::OrderedList{"1", {item("0-0-1", "a")}}}};
    EXPECT_EQ(built, expected);
}

// A document's blocks, however they were put together (from a list, block by block, grown from a
// copy that shares its runs), read and compare as the list of them, on each side of a run's end.
TEST(RenderModelTest, BlocksReadAndCompareAsTheirListWhateverRunsTheyShare) {
    constexpr size_t kRun = RenderableBlocks::kRun;
    // The id and the text are both the index, so a block that ends up in the wrong place is told
    // from its neighbours.
    const auto paragraph = [](size_t i) {
        return MarkdownRenderable(MarkdownRenderable::Paragraph{QString::number(i), text(QString::number(i))});
    };
    // The sizes cover no blocks, a single one, both sides of a full run, and three runs with five
    // blocks more. For 0 and 1 the half used below is empty, so growing from nothing is covered as
    // well.
    for (const size_t size : {size_t(0), size_t(1), kRun - 1, kRun, kRun + 1, 3 * kRun + 5}) {
        SCOPED_TRACE(size);
        std::vector<MarkdownRenderable> list;
        for (size_t i = 0; i < size; ++i)
            list.push_back(paragraph(i));
        const RenderableBlocks fromList(list);
        RenderableBlocks oneByOne;
        for (const MarkdownRenderable& block : list)
            oneByOne.push_back(block);
        // A copy of the first part grown to the whole: it shares that part's runs.
        const RenderableBlocks start(
            std::vector<MarkdownRenderable>(list.begin(), list.begin() + qsizetype(size / 2)));
        // The copy shares its runs with start, and the append may begin inside a partly filled
        // one. Writing into that shared run would alter start, which the next check would reveal.
        RenderableBlocks grown = start;
        grown.append(list.begin() + qsizetype(size / 2), list.end());
        EXPECT_EQ(start.size(), size / 2) << "growing a copy leaves the original as it was";

        const RenderableBlocks* const made[] = {&fromList, &oneByOne, &grown};
        for (const RenderableBlocks* blocks : made) {
            // ASSERT, because the indexing below would run past the end of a list that came out
            // short.
            ASSERT_EQ(blocks->size(), size);
            // Iterators and operator[] find their blocks separately, so both are checked against
            // the plain list.
            EXPECT_EQ(std::vector<MarkdownRenderable>(blocks->begin(), blocks->end()), list);
            for (size_t i = 0; i < size; ++i)
                EXPECT_EQ((*blocks)[i].id(), QString::number(i));
            EXPECT_EQ(*blocks, fromList);
        }
        // A single block changed anywhere, even behind runs the two share, makes them differ.
        for (size_t changed = 0; changed < size; changed += kRun / 2 + 1) {
            // Keeps the first half from start, runs included, and adds the rest itself, so a
            // change at an index below size / 2 is never applied to it.
            RenderableBlocks other = start;
            for (size_t i = size / 2; i < size; ++i)
                other.push_back(i == changed ? MarkdownRenderable(MarkdownRenderable::ThematicBreak{"x"}) : list[i]);
            // Built block by block from nothing, so it has no runs in common with grown and holds
            // the change wherever the index falls.
            RenderableBlocks changedAnywhere;
            for (size_t i = 0; i < size; ++i)
                changedAnywhere.push_back(i == changed ? MarkdownRenderable(MarkdownRenderable::ThematicBreak{"x"})
                                                       : list[i]);
            EXPECT_FALSE(changedAnywhere == grown) << changed;
            // With the index in the first half nothing was changed, and the two must be equal;
            // from size / 2 on they must differ, even though their first blocks may be the same
            // shared runs. With size 1 the half is 0, so index 0 already counts as changed.
            EXPECT_EQ(other == grown, changed < size / 2) << changed;
        }
        // With no blocks at all both sides are empty and equal. From size 1 on, start is shorter
        // than grown, and a shared beginning must not be taken for equality.
        if (size > 0) {
            EXPECT_FALSE(grown == start);
        }
    }
}

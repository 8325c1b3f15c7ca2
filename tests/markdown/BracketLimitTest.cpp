// Link and image matching within a budget: a block whose brackets cmark-gfm would take too long
// to match shows them as typed, and everything else is cmark-gfm's own parse.
#include "markdown/parser/BracketLimit.h"

#include "markdown/parser/MarkdownNode.h"

#include "QtPrinters.h"

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace vontel::markdown;

namespace {

std::string html(const QString& text) {
    const MarkdownNode document = MarkdownTree::parse(text);
    cmark_mem* heap = cmark_get_default_mem_allocator();
    char* rendered = cmark_render_html_with_mem(document.raw(), CMARK_OPT_DEFAULT, nullptr, heap);
    std::string out(rendered);
    heap->free(rendered);
    return out;
}

QString repeated(const char* piece, qsizetype times) {
    return QString::fromUtf8(piece).repeated(times);
}

constexpr qsizetype kSize = 64 * 1024;

// The shapes that cost cmark-gfm 0.29.0.gfm.6 seconds at 64 KB.
struct Shape {
    const char* name;
    QString text;
};

std::vector<Shape> hostileShapes() {
    return {
        {"image openers, then links", repeated("![", kSize / 8) + repeated("[]()", kSize / 8)},
        {"an image opener before each link", repeated("![[]()", kSize / 6)},
        {"an image opener with text before each link", repeated("![x[y](z)", kSize / 9)},
    };
}

}  // namespace

TEST(BracketLimitTest, LeavesOrdinaryTextAsItIs) {
    const QString texts[] = {
        repeated("[a](https://example.com/a) and ![b](i.png) ", 2000),
        repeated("[[nested [brackets]]] ", 3000),
        repeated("`![` ", 5000) + repeated("[a](u)", 2000),
        QStringLiteral("```\n") + repeated("![", 5000) + QStringLiteral("\n```\n\n") + repeated("[]()", 5000),
        repeated("![", 5000) + QStringLiteral("\n\n") + repeated("[]()", 5000),
        repeated("<?php x ?> and <!DOCTYPE html> <![CDATA[ y ]]> <!-- z --> ", 1000),
        repeated("[a](/u) *b* ", 60) + QStringLiteral("\n\n") + repeated("[a](/u) *b* ", 60),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(60).toStdString());
        EXPECT_EQ(BracketLimit::apply(text), text);
    }
}

// The block past its budget shows every bracket as typed: no link, no image, nothing lost.
TEST(BracketLimitTest, ShowsTheBracketsOfABlockOverItsBudgetAsTyped) {
    for (const Shape& shape : hostileShapes()) {
        SCOPED_TRACE(shape.name);
        const QString limited = BracketLimit::apply(shape.text);
        ASSERT_NE(limited, shape.text);
        const std::string shown = html(shape.text);
        EXPECT_EQ(shown.find("<a "), std::string::npos);
        EXPECT_EQ(shown.find("<img "), std::string::npos);
        EXPECT_EQ(QString::fromStdString(shown).count(QLatin1Char('[')), shape.text.count(QLatin1Char('[')));
    }
}

// cmark-gfm's own quadratic inline shapes: the block shows that markup as typed, its links stay.
TEST(BracketLimitTest, ShowsTheTagsAndEmphasisOfABlockOverItsBudgetAsTyped) {
    struct Case {
        const char* piece;
        const char* absent;  // what the block would show otherwise
    };
    const Case cases[] = {
        {"a <? ", nullptr},         {"a <!X ", nullptr},        {"a <![CDATA[ ", nullptr}, {"a <!--x ", nullptr},
        {"[a](/u) *", "<em>"},      {"[a](/u) ~~", "<del>"},    {"[a](/u) *b* ", "<em>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const qsizetype times = kSize / qsizetype(std::strlen(c.piece));
        const QString text = repeated(c.piece, times) + QStringLiteral("\n\n[after](/a) *emphasis*\n");
        ASSERT_NE(BracketLimit::apply(text), text);
        const QString shown = QString::fromStdString(html(text));
        EXPECT_EQ(shown.count(QStringLiteral("&lt;")), text.count(QLatin1Char('<')));
        EXPECT_EQ(shown.count(QLatin1Char('*')), text.count(QLatin1Char('*')) - 2);
        EXPECT_EQ(shown.count(QLatin1Char('~')), text.count(QLatin1Char('~')));
        EXPECT_EQ(shown.count(QStringLiteral("<a ")), text.count(QStringLiteral("](")));
        if (c.absent != nullptr) {
            EXPECT_FALSE(shown.left(shown.size() - 80).contains(QLatin1String(c.absent)));
        }
        EXPECT_TRUE(shown.contains(QStringLiteral("<em>emphasis</em>")));
    }
}

// Nothing else changes: the blocks around it, code in it, and the definitions it opens with.
TEST(BracketLimitTest, ChangesNothingOutsideTheBracketsOfThatBlock) {
    const QString hostile = repeated("![[]()", 4000);
    const QString text = QStringLiteral("[before](/b)\n\n[d]: /defined\n`[code]` ") + hostile +
                         QStringLiteral("\n\n[after](/a) and [d] ![i](/i.png)\n");
    const std::string shown = html(text);
    EXPECT_NE(shown.find("<a href=\"/b\">before</a>"), std::string::npos);
    EXPECT_NE(shown.find("<code>[code]</code>"), std::string::npos);
    EXPECT_NE(shown.find("<a href=\"/a\">after</a> and <a href=\"/defined\">d</a> <img src=\"/i.png\""),
              std::string::npos);
    EXPECT_EQ(QString::fromStdString(shown).count(QStringLiteral("<a ")), 3);
}

namespace {

// The text of every code block, as cmark-gfm's own parse of the text holds them.
std::vector<std::string> codeOf(const MarkdownNode& document) {
    std::vector<std::string> out;
    cmark_iter* iter = cmark_iter_new(document.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK)
            out.emplace_back(cmark_node_get_literal(node));
    }
    cmark_iter_free(iter);
    return out;
}

}  // namespace

// Code is where cmark-gfm has it: a block over its budget in code keeps every character, and one
// that only looks like code to a simpler reading of fences is held to its budget.
TEST(BracketLimitTest, TakesCodeWhereCmarkGfmFindsIt) {
    const QString hostile = repeated("![", 140) + repeated("[]()", 140);
    struct Case {
        const char* name;
        QString text;
        // Whether a block outside code is over its budget.
        bool limited;
    };
    const Case cases[] = {
        {"a fence with an info string inside a fence",
         QStringLiteral("```\n```js\n") + hostile + QStringLiteral("\n```\n\n") + hostile, true},
        {"an item's fence, then a fence at the margin",
         QStringLiteral("- ```\n  x\n```\n") + hostile + QStringLiteral("\n\n") + hostile, false},
        {"a quote's fence ended with the quote", QStringLiteral("> ```\n> x\n\n") + hostile, true},
        {"an item's fence ended with the item", QStringLiteral("- ```\n  x\n\n") + hostile, true},
        {"a longer fence inside a fence", QStringLiteral("````\n```\n") + hostile + QStringLiteral("\n````\n"), false},
        {"indented code", QStringLiteral("a\n\n    ") + hostile + QStringLiteral("\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownNode limited = MarkdownTree::parse(c.text);
        EXPECT_EQ(codeOf(limited), codeOf(MarkdownTree::parseAsIs(c.text.toUtf8(), TreeMemory::arena,
                                                                   MarkdownTree::Punctuation::asWritten)));
        EXPECT_EQ(BracketLimit::apply(c.text) != c.text, c.limited);
        EXPECT_EQ(html(c.text).find("<a "), std::string::npos);
    }
}

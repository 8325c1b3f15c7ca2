// Smart punctuation within a budget: a block whose punctuation cmark-gfm would take too long to
// work out shows its quotes and dashes as typed, and everything else is cmark-gfm's own smart
// parse, its reference definitions included.
#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/ParseArena.h"
#include "markdown/parser/TableCellLimit.h"

#include "Differential.h"
#include "HostileMarkdown.h"
#include "QtPrinters.h"
#include "TreeDescription.h"

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <random>
#include <set>
#include <thread>

using namespace vontel::markdown;

namespace {

std::string html(const MarkdownNode& document) {
    cmark_mem* heap = cmark_get_default_mem_allocator();
    char* rendered = cmark_render_html_with_mem(document.raw(), CMARK_OPT_DEFAULT, nullptr, heap);
    std::string out(rendered);
    heap->free(rendered);
    return out;
}

// cmark-gfm's smart parse with no limit.
std::string unlimited(const QString& text) {
    return html(MarkdownTree::parseAsIs(TableCellLimit::apply(text).toUtf8()));
}

std::string limited(const QString& text) {
    return html(MarkdownTree::parse(text));
}

// The parse without smart punctuation: quotes and dashes as typed.
std::string typed(const QString& text) {
    return html(MarkdownTree::parseAsIs(TableCellLimit::apply(text).toUtf8(), TreeMemory::arena,
                                        MarkdownTree::Punctuation::asWritten));
}

std::vector<cmark_node*> inlineContainers(const MarkdownNode& document) {
    std::vector<cmark_node*> out;
    cmark_iter* iter = cmark_iter_new(document.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && document.handle(node).isInlineContainer())
            out.push_back(node);
    }
    cmark_iter_free(iter);
    return out;
}

// The text of a block's text nodes, as typed.
QString typedText(cmark_node* container) {
    QString out;
    cmark_iter* iter = cmark_iter_new(container);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_TEXT)
            out += QString::fromUtf8(cmark_node_get_literal(node));
    }
    cmark_iter_free(iter);
    return out;
}

bool inSameRow(cmark_node* one, cmark_node* other) {
    return cmark_node_parent(one) != nullptr && cmark_node_parent(one) == cmark_node_parent(other) &&
           MarkdownNode::kindOf(cmark_node_parent(one)) != MarkdownNodeKind::document;
}

// What the limit must show: cmark-gfm's smart parse with no limit, in which the blocks that
// `shownAsTyped` picks (given their own block in the smart parse and in the parse without it)
// show their text as typed, a table row all its cells alike.
std::string expected(const QString& text, const std::function<bool(cmark_node* smart, cmark_node* typed)>& shownAsTyped) {
    const QByteArray utf8 = TableCellLimit::apply(text).toUtf8();
    const MarkdownNode smart = MarkdownTree::parseAsIs(utf8);
    const MarkdownNode asTyped = MarkdownTree::parseAsIs(utf8, TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
    const std::vector<cmark_node*> smartBlocks = inlineContainers(smart);
    const std::vector<cmark_node*> typedBlocks = inlineContainers(asTyped);
    if (smartBlocks.size() != typedBlocks.size())
        return "the two parses hold different blocks";
    std::vector<bool> picked(smartBlocks.size());
    for (size_t i = 0; i < picked.size(); ++i)
        picked[i] = shownAsTyped(smartBlocks[i], typedBlocks[i]);
    for (size_t i = 0; i < picked.size(); ++i) {
        for (size_t j = 0; j < picked.size() && !picked[i]; ++j)
            picked[i] = picked[j] && MarkdownNode::kindOf(smartBlocks[i]) == MarkdownNodeKind::tableCell &&
                        inSameRow(smartBlocks[i], smartBlocks[j]);
    }
    for (size_t i = 0; i < picked.size(); ++i) {
        if (picked[i])
            smart.handle(smartBlocks[i]).takeChildrenOf(asTyped.handle(typedBlocks[i]));
    }
    return html(smart);
}

// Over its budget whatever surrounds it: a run of quotes that each walk back to the first.
constexpr qsizetype kHostileRun = 700;
const QString kRun = QLatin1Char(' ') + QString(kHostileRun, QLatin1Char('\'')) + QLatin1Char(' ');

// cmark-gfm keeps a title it read past the end of a definition, which is then no part of it: one
// read out of a hostile run may be no title of the limit's. (Titles holding a run are left out.)
std::string withoutTitlesOfHostileRuns(std::string html) {
    static const QRegularExpression title(QStringLiteral(" title=\"[^\"]*'{%1}[^\"]*\"").arg(kHostileRun));
    return QString::fromStdString(html).remove(title).toStdString();
}

bool holdsHostileRun(cmark_node* /*smart*/, cmark_node* typed) {
    return typedText(typed).contains(QString(kHostileRun, QLatin1Char('\'')));
}

QString repeated(const char* piece, qsizetype times) {
    return QString::fromUtf8(piece).repeated(times);
}

QString numberedList(int items) {
    QString out;
    for (int i = 1; i <= items; ++i)
        out += QString::number(i) + QStringLiteral(". it's 'quoted' and \"quoted\"\n");
    return out;
}

struct Case {
    const char* name;
    QString text;
};

// Reference definitions whose titles hold three quotes each.
QString manyDefinitions(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("[d%1]: /u%1 \"it's\"\n").arg(i);
    return out;
}

// Ordinary quoting: many times over, more quotes than cmark-gfm's cost alone lets the limit rule
// out at a glance.
constexpr const char* kDialogue = "\"Yes,\" she said, \"it's fine.\" ";

// A paragraph of dialogue, then the given blocks: enough quotes that the limit reads the text
// itself, none of them past a budget.
QString afterDialogue(const char* blocks) {
    return repeated(kDialogue, 90) + QStringLiteral("\n\n") + QString::fromUtf8(blocks);
}

// Texts on which cmark-gfm is quick, many of them with more quotes than a paragraph usually has.
std::vector<Case> quickCases() {
    return {
        {"a reference definition's title",
         QStringLiteral("[docs]: https://example.com/ \"''''\"\n\nRead [docs].")},
        {"a link title after many quotes",
         repeated("'a' ", 300) + QStringLiteral("[docs](https://example.com/ \"Docs\") 'b'")},
        {"an autolink", QStringLiteral("<https://example.com/a''''> 'x'")},
        {"a long numbered list", numberedList(300)},
        {"paired quotes in one paragraph", repeated("'a' \"b\" it's ", 400)},
        {"quote runs", QStringLiteral("a '''' b \"\"\"\"\" c ''\"''\"'")},
        {"quotes in code", QStringLiteral("`''''` ''''\n\n```\n'''' \"\"\n```\n\n    ''''\n")},
        {"an HTML block", QStringLiteral("<div title=\"''''\">\n\n''''")},
        {"quotes around markup", QStringLiteral("*'a'* _\"b\"_ ['c'](u 't') ![\"d\"](i) `e`'f' ~~'g'~~ <b>'</b>")},
        {"escapes and entities", QStringLiteral("\\'a\\' &quot;b&quot; &#39;c' \\\"d\"")},
        {"dashes and ellipses", QStringLiteral("a--b---c----d-----e......f.. g - h\\--i")},
        {"a table", QStringLiteral("| 'a' | \"b\" |\n|---|---|\n| it's | ''''' |\n")},
        {"a heading and a quote block", QStringLiteral("# 'h' \"i\"\n> 'q'\nlazy'\n\n- 'l'\n  \"m\"")},
        // A quote-dense paragraph with an ampersand, an escape or a hard line break on one of its lines.
        {"dialogue after an ampersand", QStringLiteral("Q&A: ") + repeated(kDialogue, 80)},
        {"dialogue after an escape", QStringLiteral("Q\\*A -- now\\. Then: ") + repeated(kDialogue, 90)},
        {"dialogue after a hard line break", QStringLiteral("Q:\\\n") + repeated(kDialogue, 90)},
        {"dialogue around an entity", QStringLiteral("Q &amp; A: ") + repeated(kDialogue, 90)},
        {"bare addresses among many quotes",
         repeated(kDialogue, 90) + QStringLiteral("www.example.com/it's and https://example.com/\"q\" 'x'")},
        // Escapes on a line that no inline node of their paragraph starts on.
        {"escapes after a backslash line break", afterDialogue("x\\\n\\'x\\' \\\"y\\\" -\\-")},
        {"escapes after a title past a line end", afterDialogue("[a](u\n'b') \\'x\\' -\\-")},
        {"escapes after a destination past a line end", afterDialogue("[a](\nu) \\'x\\'")},
        {"escapes after a reference definition", afterDialogue("[r]: u\n\\'x\\' -\\-")},
        {"an escaped tilde before a quote at a line end", afterDialogue("a \\~\"\nb \\~~'c")},
        {"escaped tildes between a letter and a quote", afterDialogue("a\\~\"b c~\\~'d e'")},
        {"punctuation of a newer Unicode", afterDialogue("''\u061D \"\u2E4F'x' \U0001DA8B\"y")},
        {"dialogue around an entity for a quote", QStringLiteral("Q&quot;A: ") + repeated(kDialogue, 80)},
        {"dialogue around an apostrophe entity", repeated(kDialogue, 40) + QStringLiteral("it&#39;s ") +
                                                     repeated(kDialogue, 40)},
        // cmark-gfm's smart parse nests one more emphasis here than its parse without it.
        {"a stray emphasis run beside quotes", afterDialogue("**. '*)\n*\u00ab***!*")},
        // Link text that reads as its own address is no address: only <...> leaves its text alone.
        {"links whose text is their address", afterDialogue("[it's](it's) [a--b](a--b) <https://x.y/it's> 'z'")},
    };
}

}  // namespace

TEST(SmartQuoteLimitTest, ShowsWhatCmarkShowsWhereItIsQuick) {
    for (const Case& c : quickCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text), unlimited(c.text));
    }
}

// A block over its budget shows its quotes and dashes as typed; nothing else changes: its
// reference definitions still define, the blocks around it are cmark-gfm's, and a table row
// goes whole.
TEST(SmartQuoteLimitTest, ShowsABlockOverItsBudgetAsTypedAndNothingElse) {
    const Case cases[] = {
        {"between ordinary paragraphs",
         QStringLiteral("'a' -- b...\n\nx") + kRun + QStringLiteral("-- y... \"z\"\n\n\"c\" --- d...")},
        {"an item of a list", QStringLiteral("- 'a'\n-") + kRun + QStringLiteral("--\n- \"b\" --")},
        {"a heading", QStringLiteral("# 'h' --\n##") + kRun + QStringLiteral("--\n'p' --")},
        {"a cell of a table", QStringLiteral("| 'a' | b -- |\n|---|---|\n| ") + kRun + QStringLiteral(" | 'c' -- |\n| 'd' | e |")},
        {"a lazy line of a quote", QStringLiteral("> 'q'\n\n> a\n") + kRun + QStringLiteral("\n\n'z'")},
        // Its definitions stay definitions, whatever their titles and labels hold.
        {"a definition with a title in quotes", QStringLiteral("[a]: /u 't'\n") + kRun + QStringLiteral("\n\n[a] \\'")},
        {"a definition whose label holds a quote", QStringLiteral("[it's]: /u\n") + kRun + QStringLiteral("\n\n[it's] 'x'")},
        {"a title on the line after its definition", QStringLiteral("[a]: /u\n'title'\n") + kRun + QStringLiteral("\n\n[a]")},
        {"a title over two lines", QStringLiteral("[a]: /u \"ti\ntle\"\n[b]:\n/v\n") + kRun + QStringLiteral("\n\n[a] [b]")},
        {"definitions in a quote", QStringLiteral("> [a]: /u 't'\n> [b]: /v\n>") + kRun + QStringLiteral("\n\n[a] [b]")},
        {"a definition in a list item", QStringLiteral("- [a]: /u 't'\n ") + kRun + QStringLiteral("\n\n[a]")},
        {"a definition over a setext heading", QStringLiteral("[a]: /u 't'\n") + kRun + QStringLiteral("\n---\n\n[a]")},
        {"a definition before a table", QStringLiteral("[a]: /u 't'\n") + kRun + QStringLiteral("\n| h |\n|-|\n\n[a]")},
        {"a title read past its definition's end", QStringLiteral("[a]: /u\n\"t' u\n\" x\n") + kRun + QStringLiteral("\n\n[a]")},
        {"a definition that is no definition", QStringLiteral("[a]: /u 't' x\n") + kRun + QStringLiteral("\n\n[a]")},
        // More quotes in its definitions than any real answer has: they still define.
        {"definitions holding many quotes", manyDefinitions(40) + kRun + QStringLiteral("\n\n[d0] [d39] 'x'")},
        {"definitions holding many quotes over a setext line",
         manyDefinitions(40) + kRun + QStringLiteral("\n===\n\n[d0] 'x' -- \"y\"")},
        {"definitions holding many quotes and a title past them",
         manyDefinitions(40) + QStringLiteral("[t]: /t\n\"title\"\n") + kRun + QStringLiteral("\n\n[t] [d1]")},
        {"definitions holding many quotes, one defined again later",
         manyDefinitions(40) + kRun + QStringLiteral("\n\n[d0]: /later\n\n[d0]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text), expected(c.text, holdsHostileRun));
    }
}

// Ordinary quoting, however dense, is cmark-gfm's own: a 64 KB paragraph whose every other line
// holds escaped quotes and entities for quotes.
TEST(SmartQuoteLimitTest, CurlsQuoteDenseTextWithEscapesAsCmarkDoes) {
    QString text;
    for (int line = 0; text.size() < 64 * 1024; ++line) {
        text += line % 2 == 0 ? QStringLiteral("\"Yes,\" she said, \"it's fine.\" 'Fine' -- \"sure...\"\n")
                              : QStringLiteral("He typed \\\"quit\\\" and \\'exit\\', &quot;twice&quot; &#39;then&#39;.\n");
    }
    EXPECT_EQ(limited(text), unlimited(text));
}

namespace {

// Random Markdown made of the pieces that decide smart punctuation and block structure, with one
// of the given escapes, entities or line breaks now and then.
QString randomMarkdown(std::mt19937& random, const std::vector<const char*>& escapes) {
    static const char* const kPieces[] = {
        "'", "'", "\"", "\"", "a", "b ", " ", " ", "it's", "*", "_", "**", "`", "[", "](u)", "]", "(", ")", "\n",
        "\n\n", "- ", "1. ", "> ", "# ", "|", "\n|-|-|\n", "<b>", "<https://x.y/'>", "--", "...", "~~", "    ", "\t",
        ":", "!", ".", "-",
        // Links and definitions past a line end, characters of Unicode versions newer than
        // cmark-gfm's tables, and white space the table extension alone takes for such.
        "](u\n'b')", "](\nu)", "\n[r]: u\n", "[r]", "\u061D", "\u2E4F", "\U0001DA8B", "\u00ab", "\v", "\f", "~",
        // Definitions with quotes in their labels and titles, on one line or more.
        "\n[it's]: u 't'\n", "[it's]", "\n[q]: u\n\"t\"\n", "[q]", "\n[s]:\nu '\nt'\n", "[s]", "\n---\n",
    };
    std::uniform_int_distribution<int> length(1, 160);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<size_t> escape(0, escapes.empty() ? 0 : escapes.size() - 1);
    std::uniform_int_distribution<int> chance(0, 19);
    QString out;
    for (int i = length(random); i > 0; --i) {
        if (!escapes.empty() && chance(random) == 0)
            out += QString::fromUtf8(escapes[escape(random)]);
        else
            out += QString::fromUtf8(kPieces[piece(random)]);
    }
    return out;
}

const std::vector<const char*> kAllEscapes = {"\\'", "\\\"", "&quot;", "&#39;", "\\-", "\\.", "&amp;", "\\\n",
                                             "&nbsp;", "\\~", "&#34;", "&apos;", "&#x27;", "\\*"};

// The random pieces with a hostile run of quotes now and then.
QString randomMarkdownWithHostileRuns(std::mt19937& random) {
    std::uniform_int_distribution<int> runs(1, 3);
    QString out = randomMarkdown(random, kAllEscapes);
    for (int i = runs(random); i > 0; --i) {
        std::uniform_int_distribution<qsizetype> at(0, out.size());
        out.insert(at(random), kRun);
    }
    return out;
}

}  // namespace

TEST(SmartQuoteLimitTest, AgreesWithCmarkOnRandomText) {
    std::mt19937 random(vontel::testing::differentialSeed(43));
    for (int round = 0; round < vontel::testing::differentialRounds(3000); ++round) {
        const QString text = randomMarkdown(random, kAllEscapes);
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(limited(text), unlimited(text));
    }
}

// Blocks with a hostile run among random ones: those show as typed, all else as cmark-gfm shows it.
TEST(SmartQuoteLimitTest, ShowsRandomBlocksOverTheirBudgetAsTyped) {
    std::mt19937 random(vontel::testing::differentialSeed(5));
    for (int round = 0; round < vontel::testing::differentialRounds(500); ++round) {
        const QString text = randomMarkdownWithHostileRuns(random);
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(withoutTitlesOfHostileRuns(limited(text)), withoutTitlesOfHostileRuns(expected(text, holdsHostileRun)));
    }
}

// With a budget small enough that many blocks pass it: each block is either cmark-gfm's or as
// typed, and everything around the blocks is cmark-gfm's.
TEST(SmartQuoteLimitTest, ShowsEachRandomBlockAsCmarkOrAsTyped) {
    constexpr SmartQuoteLimit::Budget kSmallBudget{0, 40};
    using vontel::markdown::testing::describe;
    std::mt19937 random(vontel::testing::differentialSeed(11));
    for (int round = 0; round < vontel::testing::differentialRounds(3000); ++round) {
        const QString text = randomMarkdown(random, kAllEscapes);
        SCOPED_TRACE(text.toStdString());
        const MarkdownNode shown = SmartQuoteLimit::parse(TableCellLimit::apply(text), kSmallBudget);
        const std::vector<cmark_node*> shownBlocks = inlineContainers(shown);
        size_t block = 0;
        const std::string wanted = expected(text, [&](cmark_node* smart, cmark_node* asTyped) {
            if (block >= shownBlocks.size())
                return false;
            const QString got = describe(shown.handle(shownBlocks[block++]));
            return got != describe(shown.handle(smart)) && got == describe(shown.handle(asTyped));
        });
        ASSERT_EQ(html(shown), wanted);
    }
}

// Hostile blocks keep their structure as cmark-gfm parses it and show their text as typed.
TEST(SmartQuoteLimitTest, HostileBlocksShowTheirTextAsTyped) {
    const qsizetype size = 16 * 1024;
    const QString quotes(size, QLatin1Char('\''));
    const Case cases[] = {
        {"a heading after an unpaired backtick", QStringLiteral("`a\n# ") + quotes + QStringLiteral("`")},
        {"a paragraph after a less-than sign", QStringLiteral("<3\n") + quotes},
        {"a run after a tab-indented line", QStringLiteral("\tx\n\nq ") + quotes},
        {"escaped quotes between quotes", QStringLiteral("'x") + repeated(" \\'a'", size / 5)},
        {"dashes and ellipses among them", QStringLiteral("a -- b... ") + quotes + QStringLiteral(" c --- d")},
        // A quote after every link: each link that closes walks down all the quotes before it.
        {"a single quote after every link", repeated("[a](/u) '", size / 9)},
        {"a double quote after every link", repeated("[a](/u) \"", size / 9)},
        {"an apostrophe after every link", repeated("[a](/u) it's ", size / 13)},
        {"a quote after every link with a quote in its title", repeated("[a](/u \"'\") '", size / 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text), typed(c.text));
    }
}

// A quote-dense text takes the memory of one tree at a time: the parse without smart punctuation
// that it is judged on goes before cmark-gfm's smart parse, and a text whose hostile blocks are
// all it holds of quotes is answered by that parse alone (the smart parse of its escaped quotes
// took a node for each).
TEST(SmartQuoteLimitTest, AQuoteDenseTextHoldsOneTreeAtATime) {
    struct Text {
        std::string name;
        QString text;
        bool answeredAsWritten;
    };
    std::vector<Text> texts = {
        {"ordinary paragraphs full of quotes",
         repeated("\"Yes,\" she said, \"it's fine.\" ", 8).append(QStringLiteral("\n\n")).repeated(200), false},
    };
    const std::set<std::string> hostileBlocks = {"quote_runs", "quote_runs_after_tab_line", "quote_runs_after_tag_line",
                                                 "quotes_after_unpaired_backtick", "quotes_after_less_than",
                                                 "quotes_and_emphasis"};
    for (const vontel::testing::HostileClass& hostileClass : vontel::testing::hostileClasses()) {
        const vontel::testing::HostileMarkdown hostile = hostileClass.make(64 * 1024);
        if (hostile.text.count(QLatin1Char('\'')) + hostile.text.count(QLatin1Char('"')) > 1000)
            texts.push_back({hostileClass.name, hostile.text, hostileBlocks.count(hostileClass.name) > 0});
    }
    ASSERT_GT(texts.size(), hostileBlocks.size());
    for (const Text& c : texts) {
        SCOPED_TRACE(c.name);
        std::thread([&] {
            const QByteArray utf8 = TableCellLimit::apply(c.text).toUtf8();
            const std::size_t before = ParseArena::chunksHeld();
            std::size_t asWritten = 0;
            {
                const MarkdownNode tree =
                    MarkdownTree::parseAsIs(utf8, TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
                asWritten = ParseArena::chunksHeld() - before;
            }
            ParseArena::resetMostChunksHeld();
            std::size_t result = 0;
            {
                const MarkdownNode document = MarkdownTree::parse(c.text);
                result = ParseArena::chunksHeld() - before;
            }
            EXPECT_LE(ParseArena::mostChunksHeld() - before, std::max(result, asWritten)) << "held at once";
            if (c.answeredAsWritten) {
                EXPECT_LE(result, asWritten);
            }
        }).join();
    }
}

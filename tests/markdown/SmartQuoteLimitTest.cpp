// The limit on smart punctuation must never show anything else than cmark-gfm's own smart
// parse where that parse is quick, and must curl the quotes of a hostile block the same way.
#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/ParseArena.h"
#include "markdown/parser/TableCellLimit.h"

#include "Differential.h"
#include "HostileMarkdown.h"
#include "QtPrinters.h"

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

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

std::string limited(const QString& text, SmartQuoteLimit::Budget budget) {
    return html(SmartQuoteLimit::parse(TableCellLimit::apply(text), budget));
}

// Every block over its budget: the quotes of every block are curled here.
constexpr SmartQuoteLimit::Budget kNoBudget{0, -1};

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
    };
}

}  // namespace

TEST(SmartQuoteLimitTest, ShowsWhatCmarkShowsWhereItIsQuick) {
    for (const Case& c : quickCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text), unlimited(c.text));
    }
}

// The limit's own pass over a block, forced on every block, against cmark-gfm's.
TEST(SmartQuoteLimitTest, CurlsHostileBlocksAsCmarkWould) {
    const Case cases[] = {
        {"paired quotes in one paragraph", repeated("'a' \"b\" it's ", 50)},
        {"quote runs", QStringLiteral("q ") + repeated("'", 500) + QStringLiteral(" q ") + repeated("\"", 500)},
        {"quotes between letters", repeated("x'x\"", 200)},
        {"quotes around markup", QStringLiteral("*'a'* _\"b\"_ ['c'](u 't') ![\"d\"](i) `e`'f' ~~'g'~~ <b>'</b>")},
        {"nested emphasis", QStringLiteral("'*a 'b* c' **'d** e'")},
        {"dashes and ellipses", QStringLiteral("a--b---c----d-----e......f.. g - h")},
        {"a table", QStringLiteral("| 'a' | \"b\" |\n|---|---|\n| it's | ''''' |\n")},
        {"quotes after an unpaired backtick", QStringLiteral("`a\n# ") + repeated("'", 300) + QStringLiteral("`")},
        {"quotes after a less-than sign", QStringLiteral("<3\n") + repeated("'", 300)},
        {"quotes between single tildes", repeated("~'~\"", 300)},
        {"quotes beside letters and punctuation past ASCII",
         repeated("\u00ab'\u00e9'\u00bb \u4e2d\"\u6587\" \U0001F600'x' \u2014\"y\"\u3002 --- ... ", 40)},
        {"a heading and a quote block", QStringLiteral("# 'h' \"i\"\n> 'q'\nlazy'\n\n- 'l'\n  \"m\"")},
        {"quotes just before a table", QStringLiteral("```\n'c'\n```\n'a' ''\n| 'h' |\n|-|\n| 'b' |\n\n`'d'`")},
        {"punctuation of a newer Unicode", QStringLiteral("''\u061D \"\u2E4F'x' \U0001DA8B\"y")},
        // A stray emphasis run has cmark-gfm parse the text with the hostile lines escaped: the
        // lines of every block must be known, as must a definition's title on them.
        {"a paragraph apart from the table after it", QStringLiteral("'a' [r]\n\n| h |\n|-|\n\n[r]: u\n'x'\n*'b")},
        {"a setext heading over a paragraph before a table",
         QStringLiteral("'h'\n---\nit's *'b\n\n| t |\n|-|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text, kNoBudget), unlimited(c.text));
    }
}

// A quote's neighbours are judged by the classes of characters cmark-gfm itself has, which past
// ASCII are an older Unicode's than Qt's: every code point of the planes that hold characters
// (the others are private or unassigned), once before a quote and a letter (punctuation or space
// opens it) and once before a quote and a full stop (only space opens it).
TEST(SmartQuoteLimitTest, JudgesEveryCharacterAsCmarkDoes) {
    constexpr char32_t kBatch = 0x4000;
    for (char32_t from = 0; from < 0xF0000; from = from + kBatch == 0x40000 ? 0xE0000 : from + kBatch) {
        QString text;
        for (char32_t c = from; c < from + kBatch; ++c) {
            if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF))
                continue;
            const QString character = QString::fromUcs4(&c, 1);
            text += character + QStringLiteral("\"a\n\n") + character + QStringLiteral("\".\n\n");
        }
        // Paragraph by paragraph: the first that differs names its character.
        const QStringList got = QString::fromStdString(limited(text, kNoBudget)).split(QStringLiteral("</p>"));
        const QStringList expected = QString::fromStdString(unlimited(text)).split(QStringLiteral("</p>"));
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            const char32_t character = expected[i].trimmed().mid(3).toUcs4().value(0);
            ASSERT_EQ(got[i], expected[i]) << "U+" << QString::number(character, 16).toStdString();
        }
    }
}

// cmark-gfm's smart parse can nest emphasis otherwise than its parse without smart punctuation,
// where an emphasis closer that found no opener stands right after a quote. A block with a stray
// emphasis run beside quotes is left to cmark-gfm within its budget (ShowsWhatCmarkShowsWhereItIsQuick);
// past it, only there, the block keeps the emphasis of the parse without smart punctuation, its
// quotes curled as cmark-gfm curls them.
TEST(SmartQuoteLimitTest, AHostileBlockKeepsItsEmphasisAsParsedWithoutSmartPunctuation) {
    const QString text = QStringLiteral("**. '*)\n*\u00ab***!*");
    EXPECT_EQ(unlimited(text), "<p><em><em>. \u2019<em>)\n<em>\u00ab</em></em></em>!</em></p>\n");
    EXPECT_EQ(limited(text, kNoBudget), "<p>*<em>. \u2019<em>)\n<em>\u00ab</em></em></em>!*</p>\n");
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

// What leaves the smart punctuation of a line as it reads in the parse without it: escapes of
// other characters than quotes, hyphens and periods away from their like, a lone ampersand, and
// entities and backslash line breaks between letters.
const std::vector<const char*> kSureEscapes = {"a\\-b", "a\\.b", "\\*", "\\_", "\\[", "\\)", "&", "Q&A",
                                               "x&amp;y", "x&nbsp;y", "x&#1234;y", "a\\\nb", "a  \nb"};

// Whether cmark-gfm's smart parse makes other emphasis, links or blocks of the text than its parse
// without smart punctuation (AHostileBlockKeepsItsEmphasisAsParsedWithoutSmartPunctuation).
bool structureDiffersWithoutSmartPunctuation(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<(/?[a-z0-9]+)"));
    const auto tags = [&](MarkdownTree::Punctuation punctuation) {
        const QString rendered = QString::fromStdString(
            html(MarkdownTree::parseAsIs(TableCellLimit::apply(text).toUtf8(), TreeMemory::arena, punctuation)));
        QStringList out;
        for (const QRegularExpressionMatch& match : tag.globalMatch(rendered))
            out.append(match.captured(1));
        return out;
    };
    return tags(MarkdownTree::Punctuation::smart) != tags(MarkdownTree::Punctuation::asWritten);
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

// With a budget small enough that the limit reads most texts itself, but large enough for every
// block to pass: what it reads for sure it curls itself, the rest is cmark-gfm's.
TEST(SmartQuoteLimitTest, AgreesWithCmarkOnRandomTextItReads) {
    constexpr SmartQuoteLimit::Budget kReadingBudget{0, 2000};
    std::mt19937 random(vontel::testing::differentialSeed(47));
    for (int round = 0; round < vontel::testing::differentialRounds(3000); ++round) {
        const QString text = randomMarkdown(random, kAllEscapes);
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(limited(text, kReadingBudget), unlimited(text));
    }
}

// Without escapes or entities the limit's own reading of a block's quotes is exact; where
// cmark-gfm's two parses differ in more than punctuation, a hostile block keeps the one without.
TEST(SmartQuoteLimitTest, CurlsRandomTextAsCmarkWould) {
    std::mt19937 random(vontel::testing::differentialSeed(5));
    for (int round = 0; round < vontel::testing::differentialRounds(3000); ++round) {
        const QString text = randomMarkdown(random, {});
        if (structureDiffersWithoutSmartPunctuation(text))
            continue;
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(limited(text, kNoBudget), unlimited(text));
    }
}

// Escapes, entities and line breaks that leave the reading of the quotes, dashes and ellipses
// around them as it is.
TEST(SmartQuoteLimitTest, CurlsRandomTextWithSureEscapesAsCmarkWould) {
    std::mt19937 random(vontel::testing::differentialSeed(11));
    for (int round = 0; round < vontel::testing::differentialRounds(3000); ++round) {
        const QString text = randomMarkdown(random, kSureEscapes);
        if (structureDiffersWithoutSmartPunctuation(text))
            continue;
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(limited(text, kNoBudget), unlimited(text));
    }
}

// Hostile blocks keep their structure as cmark-gfm parses it; a block of escapes and entities,
// which the limit cannot read for sure, shows its quotes as written.
TEST(SmartQuoteLimitTest, HostileBlocksKeepCmarksStructure) {
    const qsizetype size = 16 * 1024;
    struct Expected {
        const char* name;
        QString text;
        std::string html;
    };
    const QString quotes(size, QLatin1Char('\''));
    const QString curled = QStringLiteral("\u2018") + QString(size - 1, QChar(u'\u2019'));
    const Expected cases[] = {
        {"a heading after an unpaired backtick", QStringLiteral("`a\n# ") + quotes + QStringLiteral("`"),
         "<p>`a</p>\n<h1>" + curled.toStdString() + "`</h1>\n"},
        {"a paragraph after a less-than sign", QStringLiteral("<3\n") + quotes,
         "<p>&lt;3\n" + curled.toStdString() + "</p>\n"},
        {"a run after a tab-indented line", QStringLiteral("\tx\n\nq ") + quotes,
         "<pre><code>x\n</code></pre>\n<p>q " + curled.toStdString() + "</p>\n"},
        {"escaped quotes between quotes", QStringLiteral("'x") + repeated(" \\'a'", size / 5),
         "<p>'x" + repeated(" 'a'", size / 5).toStdString() + "</p>\n"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limited(c.text), c.html);
    }
}

// A quote-dense text takes the memory of one tree at a time: the parse without smart punctuation
// that it is judged on goes before cmark-gfm's smart parse, and a text whose hostile blocks are
// all it holds of quotes is answered by that parse alone (the smart parse of its escaped quotes
// took a node for each). A thread keeps its trees' chunks for its next parse, so what it keeps
// once the tree is gone is what the parse held at once.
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
            MarkdownTree::parseAsIs(utf8, TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
            const std::size_t asWritten = ParseArena::idleChunkCount();
            ParseArena::releaseIdleChunksOfEveryThread();
            std::size_t result = 0;
            {
                const MarkdownNode document = MarkdownTree::parse(c.text);
                result = ParseArena::chunksInUse();
            }
            EXPECT_LE(ParseArena::idleChunkCount(), std::max(result, asWritten)) << "held at once";
            if (c.answeredAsWritten) {
                EXPECT_LE(result, asWritten);
            }
        }).join();
    }
}

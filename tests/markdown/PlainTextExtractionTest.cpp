/*
 * Pins down the plain text taken from parsed markdown, at two levels. firstBlock() extracts a
 * single block and shows its output with the tabs and line ends it writes, while
 * markdownToPlainTextNow() covers the whole document, where a blank line separates the blocks and
 * the ends are trimmed. The same list therefore has two expected strings: "- a\n- b" ends in a
 * line feed as a block but not as a document. The last test checks that a formula comes out alike
 * whatever block holds it.
 */
#include "markdown/parser/MarkdownParser.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;

namespace {

// The title and the citationA11yValue differ, "Wiki" against "Wikipedia", so the expected text
// shows which of the two is used.
const char* const kCitation =
    "[9F742443](https://example.com/a?citationMarker=9F742443&citationTitle=Wiki&citationA11yValue=Wikipedia)";
// Without a citationTitle the extraction falls back to the link's own text, 9F742443, and not to
// the citationA11yValue.
const char* const kCitationWithoutTitle =
    "[9F742443](https://example.com/a?citationMarker=9F742443&citationA11yValue=Wikipedia)";

QString text(const char* markdown) {
    return QString::fromUtf8(markdown);
}

// The extraction of the document's first block, before the document's trimming.
QString firstBlock(const char* markdown) {
    const MarkdownNode document = MarkdownTree::parse(text(markdown));
    return extractPlainText(document.firstChild(), false, CitationCoder::defaultCoder());
}

}  // namespace

TEST(PlainTextExtractionTest, WritesOutBlocks) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* plain;
    };
    // Ordered items are numbered from 1 whatever the source says. In the nested list the inner
    // bullet follows "a" with no break between them, and the two line feeds at the end close the
    // inner and then the outer item. A table row writes a tab after its last cell as well.
    const Case cases[] = {
        {"ordered list ignores its start", "3. a\n4. b", "1. a\n2. b\n"},
        {"unordered list", "- a\n- b", "\u2022 a\n\u2022 b\n"},
        {"nested list follows its paragraph", "- a\n  - b", "\u2022 a\u2022 b\n\n"},
        {"quote joins its paragraphs", "> a\n>\n> b", "ab"},
        {"table with tabs after every cell", "| A | B |\n|---|---|\n| 1 | 2 |", "A\tB\t\n1\t2\t\n"},
        {"thematic break", "---", "---"},
        {"text past ASCII and smart punctuation", "\xEF\xBB\xBF\u00e9 \u4e2d\u6587 \U0001F600 *'a'* \"b\"",
         "\xEF\xBB\xBF\u00e9 \u4e2d\u6587 \U0001F600 \u2018a\u2019 \u201Cb\u201D"},
        {"soft break", "a\nb", "a b"},
        {"hard break", "a  \nb", "a\nb"},
        {"emphasis, strong and strikethrough", "*a* **b** ~~c~~", "a b c"},
        {"image gives its alternative text", "![alt text](i.png)", "alt text"},
        {"inline html gives nothing", "a <b>x</b>", "a x"},
        {"code keeps its text", "`a*b*` `\\(x\\)`", "a*b* \\(x\\)"},
        {"link with empty text gives its destination", "[](http://x.org/p)", "http://x.org/p"},
        {"link gives its text", "[site](http://x.org)", "site"},
        {"citation gives its title", kCitation, "Wiki"},
        {"citation without title gives its text", kCitationWithoutTitle, "9F742443"},
        {"heading keeps citation text", "# see [9F742443](https://e.com/?citationMarker=9F742443&citationTitle=W&"
                                        "citationA11yValue=W)",
         "see 9F742443"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstBlock(c.markdown), text(c.plain));
    }
}

TEST(PlainTextExtractionTest, JoinsTheDocumentsBlocksAndDropsHeadingsOnRequest) {
    struct Case {
        const char* name;
        const char* markdown;
        bool removeHeading;
        const char* plain;
    };
    // A removed heading loses its text but not its place: "a", nothing and "b" are joined by two
    // separators, which gives four line feeds. When the heading comes first, trimming takes away
    // the separator it leaves, so the result is just "Body".
    const Case cases[] = {
        {"heading removed", "# Title\n\nBody", true, "Body"},
        {"heading kept", "# Title\n\nBody", false, "Title\n\nBody"},
        {"removed heading keeps its separator", "a\n\n# H\n\nb", true, "a\n\n\n\nb"},
        {"html block keeps its separator", "a\n\n<div>x</div>\n\nb", false, "a\n\n\n\nb"},
        {"list trimmed at the end", "- a\n- b", false, "\u2022 a\n\u2022 b"},
        {"display formula as written", "$$\nx^2\n$$", false, "$$\nx^2\n$$"},
        {"display formula in square brackets as written", "\\[x^2\\]", false, "\\[x^2\\]"},
        {"inline formula keeps its delimiters", "so \\(a+b\\) holds", false, "so \\(a+b\\) holds"},
        {"empty text", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markdownToPlainTextNow(text(c.markdown), c.removeHeading), text(c.plain));
    }
}

// A formula is copied by one rule in every block, a heading's too, and below the nesting depth
// where the extraction gives the tree's own plain text: as the typesetter takes it.
TEST(PlainTextExtractionTest, CopiesAFormulaAlikeInEveryBlock) {
    // The source says \implies and the expected output \Rightarrow, so a block that copied the
    // formula letter by letter would fail here.
    const QString formula = QStringLiteral("so \\(\\implies\\) q");
    struct Case {
        const char* name;
        QString markdown;
    };
    const Case cases[] = {
        {"paragraph", formula},
        {"heading", QStringLiteral("# ") + formula},
        {"setext heading", formula + QStringLiteral("\n===")},
        {"list item", QStringLiteral("- ") + formula},
        {"quote", QStringLiteral("> ") + formula},
        {"table cell", QStringLiteral("| ") + formula + QStringLiteral(" |\n|-|")},
        {"below the nesting depth", QString(PlainTextExtraction::kMaxDepth + 4, QLatin1Char('>')) + formula},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = markdownToPlainTextNow(c.markdown, false);
        // Searches for the formula instead of comparing the whole output, because some blocks add
        // text of their own around it, such as the bullet of a list item.
        EXPECT_TRUE(plain.contains(QStringLiteral("so \\(\\Rightarrow\\) q"))) << plain.toStdString();
    }
}

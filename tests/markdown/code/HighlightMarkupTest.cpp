/*
 * Checks highlightRuns, which turns highlight.js markup into runs over the original code. One test
 * compares text, colour and font style of the runs; the other feeds markup that does not fit the
 * code and expects no result at all.
 */
#include "markdown/highlight/HighlightMarkup.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;

namespace {

// Parsed once and shared by the tests. Plain titles have no rule, only .hljs-title.class_ has, and
// comments set italic but no colour, so the cases can tell a mapped or inherited style from a
// direct one.
const HighlightStyleSheet& sheet() {
    static const HighlightStyleSheet sheet = HighlightStyleSheet::parse(QStringLiteral(
        ".hljs { color: #000; background: #fff } .hljs-keyword { color: #00f; font-weight: bold }"
        " .hljs-string { color: #0a0 } .hljs-title.class_ { color: #a0a } .hljs-comment { font-style: italic }"));
    return sheet;
}

// The code with its runs as "text|#rrggbb" pieces, to compare at a glance.
QStringList pieces(const QString& code, const std::vector<HighlightRun>& runs) {
    QStringList out;
    for (const HighlightRun& run : runs)
        out << code.mid(run.start, run.length) + u'|' + run.color.name() +
                   (run.bold ? QStringLiteral("|b") : QString()) + (run.italic ? QStringLiteral("|i") : QString());
    return out;
}

}  // namespace

TEST(HighlightMarkupTest, SpansBecomeRunsOverTheSameCharacters) {
    struct Case {
        const char* name;
        QString code;
        QString markup;
        QStringList expected;
    };
    // Entities count as the character they stand for: in the first case &quot;a&lt;b&quot; is five
    // characters, so the runs start at 0, 2, 12 and 17 and cover 18. In the comment case the inner
    // string changes the colour but keeps the outer italic.
    const Case cases[] = {
        {"keyword and string", "if x: print(\"a<b\")",
         "<span class=\"hljs-keyword\">if</span> x: print(<span class=\"hljs-string\">&quot;a&lt;b&quot;</span>)",
         {"if|#0000ff|b", " x: print(|#000000", "\"a<b\"|#00aa00", ")|#000000"}},
        {"class title gets the newer class scope", "class A & B",
         "<span class=\"hljs-class\"><span class=\"hljs-keyword\">class</span> <span "
         "class=\"hljs-title\">A</span></span> &amp; B",
         {"class|#0000ff|b", " |#000000", "A|#aa00aa", " & B|#000000"}},
        {"nested spans keep the outer style", "# a 'b'",
         "<span class=\"hljs-comment\"># a <span class=\"hljs-string\">'b'</span></span>",
         {"# a |#000000|i", "'b'|#00aa00|i"}},
        {"no spans", "plain\ntext", "plain\ntext", {"plain\ntext|#000000"}},
        {"empty", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = highlightRuns(c.code, c.markup, sheet(), QString());
        // Empty code gives a result with no runs, which differs from the missing result of refused
        // markup.
        ASSERT_TRUE(runs.has_value());
        EXPECT_EQ(pieces(c.code, *runs), c.expected);
        int covered = 0;
        for (const HighlightRun& run : *runs) {
            EXPECT_EQ(run.start, covered);
            covered += run.length;
        }
        EXPECT_EQ(covered, c.code.size());
    }
}

TEST(HighlightMarkupTest, MarkupThatIsNotTheCodeIsRefused) {
    struct Case {
        const char* name;
        QString markup;
    };
    // The last two cases spell the right text and are still refused, for their tags alone:
    // matching characters are not enough.
    const Case cases[] = {
        {"other text", "if y"},
        {"text missing", "if"},
        {"text added", "if x!"},
        {"unknown entity", "if&nbsp;x"},
        {"unclosed tag", "<span class=\"hljs-keyword\"if x"},
        {"stray closing tag", "if x</span>"},
        {"other element", "<b>if</b> x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(highlightRuns(QStringLiteral("if x"), c.markup, sheet(), QString()).has_value());
    }
}

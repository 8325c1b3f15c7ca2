// Quotes past their budget reach cmark-gfm escaped, so that smart punctuation stays linear; the
// reader sees the quotes as written, and code keeps every character.
#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownNode.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::markdown;

namespace {

struct Case {
    const char* name;
    QString input;
    QString output;
};

}  // namespace

TEST(SmartQuoteLimitTest, EscapesLongRunsAndQuotesPastTheBlockBudget) {
    const qsizetype budget = SmartQuoteLimit::kMaxPerBlock;
    const QString pairs = QStringLiteral("'a' ").repeated(budget / 2);
    const Case cases[] = {
        {"short runs stay", QStringLiteral("it's \"quoted\" '''doc'''"), QStringLiteral("it's \"quoted\" '''doc'''")},
        {"a long run is escaped", QStringLiteral("a '''' b"), QStringLiteral("a \\'\\'\\'\\' b")},
        {"mixed quotes make one run", QStringLiteral("\"'\"'"), QStringLiteral("\\\"\\'\\\"\\'")},
        {"an escaped quote stays as it is", QStringLiteral("\\'''' \\'''''"),
         QStringLiteral("\\'''' \\'\\'\\'\\'\\'")},
        {"code spans stay", QStringLiteral("`''''` ''''"), QStringLiteral("`''''` \\'\\'\\'\\'")},
        {"fenced code stays", QStringLiteral("```\n''''\n```\n''''"), QStringLiteral("```\n''''\n```\n\\'\\'\\'\\'")},
        {"an HTML block stays", QStringLiteral("<div title=\"''''\">\n\n''''"),
         QStringLiteral("<div title=\"''''\">\n\n\\'\\'\\'\\'")},
        {"the budget of one block", pairs + QStringLiteral("'b'"), pairs + QStringLiteral("\\'b\\'")},
        {"a blank line starts a new budget", pairs + QStringLiteral("\n\n'b'"), pairs + QStringLiteral("\n\n'b'")},
        {"a list item starts a new budget", pairs + QStringLiteral("\n- 'b'"), pairs + QStringLiteral("\n- 'b'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmartQuoteLimit::apply(c.input), c.output);
    }
}

// What the reader sees: a run of quotes as written, not turned into curly quotes one by one.
TEST(SmartQuoteLimitTest, ParsedRunsShowTheQuotesAsWritten) {
    const QString run = QString(40, QLatin1Char('\'')) + QString(40, QLatin1Char('"'));
    const MarkdownNode paragraph = MarkdownTree::parse(QStringLiteral("x ") + run + QStringLiteral(" y")).firstChild();
    EXPECT_EQ(paragraph.plainText(), QStringLiteral("x ") + run + QStringLiteral(" y"));
    EXPECT_EQ(MarkdownTree::parse(QStringLiteral("it's")).firstChild().plainText(), QStringLiteral("it\u2019s"));
}

#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/TableCellLimit.h"

#include "HostileMarkdown.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace vontel::markdown;

namespace {

QString row(qsizetype columns, const QString& cell) {
    return QStringLiteral("| ") + QStringList(columns, cell).join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
}

QString table(qsizetype columns, qsizetype rows) {
    QString out = row(columns, QStringLiteral("Head")) + row(columns, QStringLiteral(":---"));
    for (qsizetype i = 0; i < rows; ++i)
        out += row(columns, QStringLiteral("cell ") + QString::number(i));
    return out;
}

std::vector<MarkdownNodeKind> topLevelKinds(const QString& text) {
    std::vector<MarkdownNodeKind> kinds;
    for (const MarkdownNode& child : MarkdownTree::parse(text).children())
        kinds.push_back(child.kind());
    return kinds;
}

}  // namespace

// Answers with many ordinary tables, as long as answers get, must come through untouched.
TEST(TableCellLimitTest, RealTablesStayAsWritten) {
    QString answer;
    while (answer.size() < 64 * 1024)
        answer += QStringLiteral("Some words about the table below.\n\n") + table(12, 40) + QStringLiteral("\n");
    const QString wide = QStringLiteral("Intro\n") + table(TableCellLimit::kMaxColumns, 30);
    for (const QString& text : {answer, QString(answer).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), wide}) {
        EXPECT_EQ(TableCellLimit::apply(text), text);
        EXPECT_EQ(TableCellLimit::apply(text.toUtf8()), text.toUtf8());
    }
    EXPECT_EQ(topLevelKinds(wide), (std::vector{MarkdownNodeKind::paragraph, MarkdownNodeKind::table}));
}

TEST(TableCellLimitTest, EndsTheTableWithABlankLineInTheTextsOwnLineEnds) {
    const qsizetype columns = TableCellLimit::kMaxColumns;
    for (const QString& lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        SCOPED_TRACE(QString(lineEnd).replace(QLatin1Char('\r'), QStringLiteral("CR")).toStdString());
        // One-cell rows that the parser pads to the head's width, more than the budget allows.
        const QString head =
            QString(row(columns, QStringLiteral("h")) + row(columns, QStringLiteral("-"))).replace(QLatin1Char('\n'), lineEnd);
        QString text = head;
        while (text.size() < 32 * 1024)
            text += QStringLiteral("r") + lineEnd;
        const qsizetype rowsInBudget = TableCellLimit::budget(text.size()) / columns - 1;

        const QString limited = TableCellLimit::apply(text);
        const qsizetype cut = head.size() + rowsInBudget * (1 + lineEnd.size());
        EXPECT_EQ(limited, text.left(cut) + lineEnd + text.mid(cut));
        // The rows beyond the budget stay as one paragraph of text.
        const MarkdownNode document = MarkdownTree::parse(text);
        ASSERT_EQ(document.childCount(), 2);
        EXPECT_EQ(document.child(0).tableBodyRows().size(), size_t(rowsInBudget));
        EXPECT_EQ(document.child(1).kind(), MarkdownNodeKind::paragraph);
        EXPECT_EQ(document.child(1).plainText().count(QLatin1Char('r')),
                  (text.size() - head.size()) / (1 + lineEnd.size()) - rowsInBudget);
    }
}

// A line of many pipes costs the parser the square of their number wherever it reads a table
// row, so such lines neither open a table nor stay in one.
TEST(TableCellLimitTest, KeepsLinesOfTooManyPipesOutOfTables) {
    const QString pipes(TableCellLimit::kMaxRowPipes + 1, QLatin1Char('|'));
    using K = MarkdownNodeKind;
    const struct {
        const char* name;
        QString text;
        std::vector<K> kinds;
    } cases[] = {
        {"too wide a delimiter row", QStringLiteral("a\n") + QStringLiteral("|-").repeated(TableCellLimit::kMaxColumns + 1),
         {K::paragraph, K::paragraph}},
        {"too many pipes in the head", pipes + QStringLiteral("\n|-|-|\n| a | b |"), {K::paragraph, K::paragraph}},
        {"too many pipes in a row", QStringLiteral("| a | b |\n|-|-|\n| 1 | 2 |\n") + pipes + QStringLiteral("\n| 3 | 4 |"),
         {K::table, K::paragraph}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(topLevelKinds(c.text), c.kinds);
    }
}

// Lines the parser takes for no table are no table's rows, however many follow: the limit must
// not end a paragraph there.
TEST(TableCellLimitTest, LeavesLinesThatFormNoTableAsWritten) {
    const qsizetype columns = TableCellLimit::kMaxColumns - 1;
    const QString head = QStringLiteral("|h").repeated(columns) + QStringLiteral("|\n");
    const QString rows = QStringLiteral("r\n").repeated(300);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"a row ending in a lone colon", head + QStringLiteral("-|").repeated(columns) + QStringLiteral(":\n") + rows},
        {"a row opening with a lone colon", head + QStringLiteral(":|") + QStringLiteral("-|").repeated(columns - 1) +
                                                QStringLiteral("-\n") + rows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableCellLimit::apply(c.text), c.text);
        EXPECT_EQ(topLevelKinds(c.text), std::vector{MarkdownNodeKind::paragraph});
    }
}

// The pre-processor bounds the text before the parser sees it; the parser's own bound must then
// find nothing more to do, or the lines the pre-processor read would move.
TEST(TableCellLimitTest, ALimitedTextIsLeftAlone) {
    for (const vontel::testing::HostileClass& hostileClass : vontel::testing::hostileClasses()) {
        SCOPED_TRACE(hostileClass.name);
        const QString limited = TableCellLimit::apply(hostileClass.make(32 * 1024).text);
        EXPECT_EQ(TableCellLimit::apply(limited), limited);
        EXPECT_EQ(TableCellLimit::apply(limited.toUtf8()), limited.toUtf8());
    }
}

// The pre-processor hands the parse a text the limit leaves alone, and the parse does not hold it to
// the budget again: it must be the very text the parse would have made of the pre-processed one.
// Each class also with formulas written as rows of its tables and between them.
TEST(TableCellLimitTest, ThePreProcessedTextIsTheOneTheParseWouldHaveLimited) {
    const LaTexPreProcessorImpl processor;
    const LatexMatchingSet rules(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
    for (const vontel::testing::HostileClass& hostileClass : vontel::testing::hostileClasses()) {
        SCOPED_TRACE(hostileClass.name);
        const QString text = hostileClass.make(16 * 1024).text;
        QString withFormulas = text;
        for (qsizetype at = withFormulas.size() / 2; at > 0; at /= 2) {
            const qsizetype lineStart = withFormulas.lastIndexOf(QLatin1Char('\n'), at) + 1;
            withFormulas.insert(lineStart, QStringLiteral("$$x$$\n\\[y\\]\n\\(z\\) |\n"));
        }
        for (const QString& input : {text, withFormulas}) {
            const QString processed = processor.processWithinCellBudget(input, rules);
            EXPECT_EQ(processed, TableCellLimit::apply(processor.process(input, rules)));
            EXPECT_EQ(TableCellLimit::apply(processed), processed);
        }
    }
}

// The line scan for code blocks against cmark-gfm's own parse: wherever the scan answers, it
// must find the very code lines the parser finds.
#include "markdown/parser/CodeBlockScanner.h"

#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/MarkdownNode.h"

#include "Differential.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmark-gfm.h>

#include <set>

using namespace vontel::markdown;

namespace {

// The non-blank lines inside code blocks, by their start: blank lines at a block's end (quote
// marks aside) are the parser's to count either way and hold nothing a text pass could change.
std::set<qsizetype> codeLines(const QString& text, const std::vector<CodeBlockScanner::Lines>& blocks) {
    std::set<qsizetype> lines;
    const QStringView view(text);
    for (const CodeBlockScanner::Lines& block : blocks) {
        for (qsizetype start = block.start; start <= block.end && start < text.size();) {
            const qsizetype end = MarkdownLines::lineEnd(view, start);
            const QString line = view.sliced(start, end - start).toString().remove(QLatin1Char('>'));
            if (!line.trimmed().isEmpty())
                lines.insert(start);
            if (end >= text.size())
                break;
            start = MarkdownLines::nextLineStart(view, end);
        }
    }
    return lines;
}

// Whether the scan answered; fails the test when its answer differs from the parser's.
bool scanAgrees(const QString& text) {
    const std::optional<std::vector<CodeBlockScanner::Lines>> scanned = CodeBlockScanner::scan(text);
    if (!scanned)
        return false;
    EXPECT_EQ(codeLines(text, *scanned), codeLines(text, CodeBlockScanner::parsed(text)));
    return true;
}

}  // namespace

TEST(CodeBlockScannerTest, FindsTheCodeTheParserFinds) {
    const char* const inputs[] = {
        "```\ncode\n```\ntext",
        "  ```\n  code\n   ```\ntext",
        "````\n```\nstill code\n````\ntext",
        "~~~\n```\n~~~\ntext",
        "```\nunclosed at the end of a streamed answer",
        "```\ncode\n\n",
        "para\n    not code\n\n    code\n\ntext",
        "    code\n\n\n    more code\ntext",
        "    ```\n    indented fence is code\n",
        "- item\n\n      code in the item\n- ```\n  fenced in the item\n  ```\n\\(x\\)",
        "- ```\n  open fence ends with its item\n- next",
        "> ```\n> quoted\nlazy text is no code",
        "> ```\n> quoted\n\n    code after the quote",
        "1.  a\n\n     ```\n     x\n     ```\n\n    y",
        "para\n---\n    code after a setext heading",
        "# heading\n    code after a heading",
        "| a | b |\n|---|---|\n| c | d |\n    code after a table",
        "| a | b |\n|---|\n    no table, no code",
        // cmark-gfm's table scanner takes vertical tabs and form feeds for white space.
        "| a | b |\n|---\v|\f---|\n| c | d |\n    code after a table",
        "a | b\n\f--- | ---\v\n    code after a table",
        "c\n-|\n|\n    a lone pipe ends the table, the paragraph goes on",
        "c\n-|\n  |  \n\n    code after the paragraph",
        // A lone colon is no delimiter cell; after a pipe, vertical tabs and form feeds are white
        // space in any row, before it a cell's text.
        "Mass\n-|:\n    no table, no code",
        "Mass\n:|-\n    no table, no code",
        "|\v\n-|\n    a head of no cells, no code",
        "| \f\n-|\n    a head of no cells, no code",
        "\v|\n-|\n    code after a table",
        "c\n-|\n|\v\n    a row of no cells ends the table",
        "c\n-|\n |\f \n    a row of no cells ends the table",
        "c\n-|\n\f|\n    code after a table",
        "> para\n    lazy, no code",
        // A lazy line keeps its indentation for the table extension: a pipe after it opens a cell.
        ">)\n |\n>-|\n    code after a table in the quote",
        "> a\n  |b|\n>-|-|\n    code after a table in the quote",
        "- a\n |\n  -|\n    code after a table in the item",
        "-\n\n  not in the item",
        "-\n  foo\n\n      code",
        "para\n-     item code",
        "- a\n>     code",
        "* * *\n    code",
        "2. b\n   ```\n   x\n   ```",
        "para\n2. no list\n    no code",
        "\tcode with a tab",
        "<div>\n```\n</div>",
    };
    int answered = 0;
    for (const char* input : inputs) {
        for (const QString& lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
            const QString text = QString::fromUtf8(input).replace(QLatin1Char('\n'), lineEnd);
            SCOPED_TRACE(text.toStdString());
            answered += scanAgrees(text) ? 1 : 0;
        }
    }
    // Tabs and HTML are the parser's to decide; everything else the scan answers itself.
    EXPECT_EQ(answered, 3 * (int(std::size(inputs)) - 2));
}

TEST(CodeBlockScannerTest, AgreesWithTheParserOnRandomLines) {
    static const char* const kPieces[] = {
        "",    " ",    "  ",   "   ",   "    ",  "> ",  ">",    "- ",  "* ",  "+ ",   "1. ", "2) ", "-",
        "```", "~~~",  "````", "``` x", "a",     "b c", "| a |", "|---|", "a|b", "-|-", "---", "===", "# h",
        "`x`", "$$",   "\\(x\\)", "[a]: b", "***", "_ _ _", "10.", "\\|", ":-:", "[x", "`", "~~~~",
        "=", "--", "######", "####### x", "| - |", "1)", "0.", "- [ ] ", "\\", "\r\n", "\r", "<b>", "\t",
        "|",   "-|", "\v", "\f", "|\v", "\f|", ":", "-|:", ":|", "Mass", "# \\(x\\)", " |", ">)",
    };
    QRandomGenerator random(vontel::testing::differentialSeed(20261215));
    int answered = 0;
    const int cases = vontel::testing::differentialRounds(20000);
    for (int i = 0; i < cases; ++i) {
        QString text;
        const int lines = random.bounded(1, 9);
        for (int line = 0; line < lines; ++line) {
            const int pieces = random.bounded(0, 4);
            for (int piece = 0; piece < pieces; ++piece)
                text += QString::fromUtf8(kPieces[random.bounded(int(std::size(kPieces)))]);
            text += QLatin1Char('\n');
        }
        SCOPED_TRACE(text.toStdString());
        answered += scanAgrees(text) ? 1 : 0;
        if (HasFailure())
            break;
    }
    // The parser's fallback stays rare: most of these texts hold no tab and no '<'.
    EXPECT_GT(answered, cases * 3 / 4);
}

namespace {

// The tokens inside cmark-gfm's code blocks, their text or their info string: which lines are
// code by the parser's own tree, whatever its line numbers say.
std::set<QString> tokensInCode(const QString& text) {
    static const QRegularExpression token(QStringLiteral("q[0-9]+z"));
    std::set<QString> tokens;
    const MarkdownNode document =
        MarkdownTree::parseAsIs(text.toUtf8(), TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
    cmark_iter* iter = cmark_iter_new(document.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK)
            continue;
        const QString code = QString::fromUtf8(cmark_node_get_literal(node)) + QLatin1Char(' ') +
                             QString::fromUtf8(cmark_node_get_fence_info(node));
        for (const QRegularExpressionMatch& match : token.globalMatch(code))
            tokens.insert(match.captured());
    }
    cmark_iter_free(iter);
    return tokens;
}

}  // namespace

// Lines marked with a token each, of the pieces that decide blocks: a line is code for the scan
// exactly when its token is in one of the parser's code blocks.
TEST(CodeBlockScannerTest, AgreesWithTheParsersCodeOnRandomLines) {
    static const char* const kPieces[] = {
        "",  " ",   "  ",  "    ", "> ",  ">",   "- ",  "* ",  "1. ", "2) ",  "-",     "```", "~~~", "``` x",
        "a", "|",   "-|",  "| a |", "|---|", "a|b", "---", "===", "# h",  "[a]: b", "***",   "`",   "\\|", ":-:",
        "[x", "- [ ] ", "\t", "    > ", "\v", "\f", "|\v", "\f|", ":", "-|:", ":|", "# \\(x\\)", " |", "  |b|",
    };
    QRandomGenerator random(vontel::testing::differentialSeed(43));
    int answered = 0;
    const int cases = vontel::testing::differentialRounds(20000);
    for (int i = 0; i < cases; ++i) {
        QString text;
        std::vector<std::pair<qsizetype, QString>> marked;
        const int lines = random.bounded(1, 9);
        for (int line = 0; line < lines; ++line) {
            const qsizetype start = text.size();
            const int pieces = random.bounded(0, 4);
            for (int piece = 0; piece < pieces; ++piece)
                text += QString::fromUtf8(kPieces[random.bounded(int(std::size(kPieces)))]);
            if (random.bounded(3) != 0) {
                const QString token = QStringLiteral("q%1z").arg(line);
                text += token;
                marked.emplace_back(start, token);
            }
            text += QLatin1Char('\n');
        }
        SCOPED_TRACE(text.toStdString());
        const std::optional<std::vector<CodeBlockScanner::Lines>> scanned = CodeBlockScanner::scan(text);
        if (!scanned)
            continue;
        ++answered;
        const std::set<qsizetype> scannedLines = codeLines(text, *scanned);
        const std::set<QString> parsedCode = tokensInCode(text);
        for (const auto& [start, token] : marked) {
            SCOPED_TRACE(token.toStdString());
            EXPECT_EQ(scannedLines.count(start) != 0, parsedCode.count(token) != 0);
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(answered, cases / 2);
}

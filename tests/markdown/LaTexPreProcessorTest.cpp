#include "markdown/parser/LaTexPreProcessor.h"

#include "markdown/parser/CodeMask.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/TableCellLimit.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <optional>

using namespace vontel::markdown;

namespace {

const LatexMatchingSet kAllRules{LatexMatching::inlineSlashBracket, LatexMatching::blockDollar,
                                 LatexMatching::blockSlashBracket};

QString both(const QString& text, const LatexMatchingSet& rules = kAllRules) {
    const LaTexPreProcessorImpl processor;
    return processor.processInlineMath(processor.processBlockMath(text, rules), rules);
}

struct Case {
    const char* name;
    const char* input;
    const char* output;
};

void runCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(both(QString::fromUtf8(c.input)), QString::fromUtf8(c.output));
    }
}

}  // namespace

// The block holds the formula as written, delimiters and all, so that it can be shown and copied
// as the model sent it; what is typeset is read back from it (DisplayFormula).
TEST(LaTexPreProcessorTest, DisplayFormulasBecomeBlockmathFencesHoldingThemAsWritten) {
    runCases({
        {"one line", "$$x^2$$", "```blockmath\n$$x^2$$\n```"},
        {"delimiters on their own lines", "$$\nx^2\n$$", "```blockmath\n$$\nx^2\n$$\n```"},
        {"indented one line", "  $$x$$", "  ```blockmath\n  $$x$$\n  ```"},
        {"indented lines keep their own indentation", "  $$\n  x = 1\n  $$", "  ```blockmath\n  $$\n  x = 1\n  $$\n  ```"},
        {"spaces inside stay", "$$ x^2 $$", "```blockmath\n$$ x^2 $$\n```"},
        {"spaces after the closer go, the line break stays", "$$x$$   \nnext", "```blockmath\n$$x$$\n```\nnext"},
        {"inside running text nothing happens", "words $$x$$ more", "words $$x$$ more"},
        {"two on one line are one formula", "$$a$$ $$b$$", "```blockmath\n$$a$$ $$b$$\n```"},
        {"unclosed stays", "$$\nx = 1\nmore", "$$\nx = 1\nmore"},
        {"closed later across lines", "$$\na\nb\n$$\ntail", "```blockmath\n$$\na\nb\n$$\n```\ntail"},
        {"four dollars are no formula", "$$$$", "$$$$"},
        {"empty body", "$$\n$$", "```blockmath\n$$\n$$\n```"},
        {"square brackets", "\\[\na+b\n\\]", "```blockmath\n\\[\na+b\n\\]\n```"},
        {"both kinds", "$$a$$\n\n\\[b\\]", "```blockmath\n$$a$$\n```\n\n```blockmath\n\\[b\\]\n```"},
        {"commands stay as written", "$$\\dfrac{1}{2}$$", "```blockmath\n$$\\dfrac{1}{2}$$\n```"},
        {"carriage return and line feed end a line", "a\r\n$$x$$\r\nb", "a\r\n```blockmath\n$$x$$\n```\r\nb"},
        {"indented lines ending in CR LF", "  $$\r\n  x = 1\r\n  $$", "  ```blockmath\n  $$\r\n  x = 1\r\n  $$\n  ```"},
        {"a lone carriage return ends a line", "a\r$$x$$\rb", "a\r```blockmath\n$$x$$\n```\rb"},
        // The parser ends lines at CR and LF only, so the other separators are no line breaks.
        {"other line breaks are not the parser's", "a\u2028$$x$$\u2028b", "a\u2028$$x$$\u2028b"},
        {"square brackets inside a dollar formula stay", "$$\n\\[x\\]\n$$", "```blockmath\n$$\n\\[x\\]\n$$\n```"},
        // The fence is longer than any backtick run inside, so no line of the formula closes it.
        {"a line of backticks gets a longer fence", "$$```$$\nafter", "````blockmath\n$$```$$\n````\nafter"},
        {"backticks around \\boxed", "$$\n`\\boxed``\n$$", "```blockmath\n$$\n`\\boxed``\n$$\n```"},
        {"a long run inside", "$$a ````` b$$", "``````blockmath\n$$a ````` b$$\n``````"},
    });
}

// Through the parser: the formula typeset is the one between the delimiters, adapted to the
// typesetter; the source is the formula as written, wherever the block stands.
TEST(LaTexPreProcessorTest, DisplayFormulasReadBackAsTypesetAndAsWritten) {
    struct ReadBack {
        const char* name;
        const char* input;
        const char* latex;
        const char* source;
    };
    const ReadBack cases[] = {
        {"one line", "$$x^2$$", "x^2\n", "$$x^2$$"},
        {"delimiters on their own lines", "$$\nx^2\n$$", "x^2\n", "$$\nx^2\n$$"},
        {"square brackets", "\\[\na+b\n\\]", "a+b\n", "\\[\na+b\n\\]"},
        {"leading space stays, trailing goes", "$$ x^2 $$", " x^2\n", "$$ x^2 $$"},
        {"a space alone", "$$ $$", " \n", "$$ $$"},
        {"two on one line are one formula", "$$a$$ $$b$$", "a$$ $$b\n", "$$a$$ $$b$$"},
        {"empty body", "$$\n$$", "\n", "$$\n$$"},
        {"commands adapted, the source as written", "$$\n\\dfrac{f'}{2}\n$$", "\\frac{f^\\prime}{2}\n",
         "$$\n\\dfrac{f'}{2}\n$$"},
        {"indented lines lose the opening line's indentation", "  $$\n  x = 1\n    + y\n  $$", "x = 1\n  + y\n",
         "$$\nx = 1\n  + y\n$$"},
        {"in a list item", "- a\n\n  \\[\n  x\n  \\]", "x\n", "\\[\nx\n\\]"},
        {"backticks \\boxed leaves behind", "$$\n`\\boxed``\n$$", "```\n", "$$\n`\\boxed``\n$$"},
        {"a block without delimiters", "```blockmath\na\nb\n```", "a\nb\n", "\\[\na\nb\n\\]"},
        {"a block without delimiters on one line", "```blockmath\na\n```", "a\n", "\\[a\\]"},
    };
    const LaTexPreProcessorImpl processor;
    for (const ReadBack& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MarkdownNode> pending{MarkdownTree::parse(processor.process(QString::fromUtf8(c.input), kAllRules))};
        std::optional<DisplayFormula> formula;
        while (!pending.empty() && !formula) {
            const MarkdownNode node = pending.back();
            pending.pop_back();
            if (node.kind() == MarkdownNodeKind::codeBlock && node.language() == QStringLiteral("blockmath"))
                formula = DisplayFormula::fromBlock(node.literal());
            const std::vector<MarkdownNode> children = node.children();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        ASSERT_TRUE(formula);
        EXPECT_EQ(formula->latex, QString::fromUtf8(c.latex));
        EXPECT_EQ(formula->source, QString::fromUtf8(c.source));
    }
}

TEST(LaTexPreProcessorTest, InlineFormulasBecomeCodeSpans) {
    runCases({
        {"two formulas, nearest closer", "\\(a\\) and \\(b\\)", "`\\(a\\)` and `\\(b\\)`"},
        {"across a line break", "\\(a\nb\\)", "`\\(a\nb\\)`"},
        {"unclosed stays", "\\(a and more", "\\(a and more"},
        {"commands stay as written", "\\(\\tfrac{a}{b} \\implies c\\)", "`\\(\\tfrac{a}{b} \\implies c\\)`"},
        // The span's backtick run is longer than any inside, so the formula stays one span.
        {"a backtick inside", "\\(a`b\\)", "``\\(a`b\\)``"},
        {"a backtick run inside", "x \\(a``b`\\) y \\(c\\)", "x ```\\(a``b`\\)``` y `\\(c\\)`"},
        // A code span cannot cross a blank line, so neither can a formula.
        {"across a blank line", "\\(a\n\nb\\) c", "\\(a\n\nb\\) c"},
        {"across a line of spaces, then one", "\\(a\n \t\nb\\) \\(c\\)", "\\(a\n \t\nb\\) `\\(c\\)`"},
        {"across a blank line with CR LF", "\\(a\r\n\r\nb\\)", "\\(a\r\n\r\nb\\)"},
    });
}

namespace {

// The code spans of a parsed text and whether any backtick was left over as text.
struct Spans {
    QStringList code;
    bool strayBacktick = false;
};

Spans spansOf(const QString& markdown) {
    Spans spans;
    std::vector<MarkdownNode> pending{MarkdownTree::parse(markdown)};
    while (!pending.empty()) {
        const MarkdownNode node = pending.back();
        pending.pop_back();
        if (node.kind() == MarkdownNodeKind::inlineCode)
            spans.code << node.literal();
        if (node.kind() == MarkdownNodeKind::text && node.literal().contains(QLatin1Char('`')))
            spans.strayBacktick = true;
        const std::vector<MarkdownNode> children = node.children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return spans;
}

}  // namespace

// What the parser makes of the pre-processed text: every formula one code span, no stray backticks.
TEST(LaTexPreProcessorTest, InlineFormulasHoldingBackticksParseAsOneSpan) {
    const LaTexPreProcessorImpl processor;
    {
        const Spans spans = spansOf(processor.process(QStringLiteral("x \\(a`b\\) y \\(c\\)"), kAllRules));
        EXPECT_EQ(spans.code, QStringList({QStringLiteral("\\(a`b\\)"), QStringLiteral("\\(c\\)")}));
        EXPECT_FALSE(spans.strayBacktick);
    }
    {
        const Spans spans = spansOf(processor.process(QStringLiteral("p \\(a\n\nb\\) q"), kAllRules));
        EXPECT_TRUE(spans.code.isEmpty());
        EXPECT_FALSE(spans.strayBacktick);
    }
}

// Code is shown and copied as written: formulas inside code stay untouched.
TEST(LaTexPreProcessorTest, LeavesCodeAsWritten) {
    runCases({
        {"fenced block", "```\n$$x$$\n\\(y'\\)\n```\n\\(z\\)", "```\n$$x$$\n\\(y'\\)\n```\n`\\(z\\)`"},
        {"tilde fence", "~~~tex\n\\[a\\]\n~~~", "~~~tex\n\\[a\\]\n~~~"},
        {"unclosed fence runs to the end", "```\n\\(a\\)\n$$b$$", "```\n\\(a\\)\n$$b$$"},
        {"fence in a list item", "- ```\n  \\(a\\)\n  ```\n- \\(b\\)", "- ```\n  \\(a\\)\n  ```\n- `\\(b\\)`"},
        {"code span", "use `\\(x\\)` for \\(x\\)", "use `\\(x\\)` for `\\(x\\)`"},
        {"double backtick span", "``a ` \\(b\\)`` \\(c\\)", "``a ` \\(b\\)`` `\\(c\\)`"},
        {"escaped backtick opens no span", "\\`\\(a\\)\\`", "\\``\\(a\\)`\\`"},
        {"unmatched backtick opens no span", "a ` \\(b\\)", "a ` `\\(b\\)`"},
        {"display formula inside a span stays", "`$$x$$`", "`$$x$$`"},
        {"fence closed on a line ending in CR LF", "```\r\n\\(a\\)\r\n```\r\n\\(b\\)",
         "```\r\n\\(a\\)\r\n```\r\n`\\(b\\)`"},
        {"inline pair inside a display formula stays", "$$a \\(b\\)$$", "```blockmath\n$$a \\(b\\)$$\n```"},
        {"fence closed on lines ending in a lone CR", "```\r\\(a\\)\r```\r\\(b\\)\r$$c$$",
         "```\r\\(a\\)\r```\r`\\(b\\)`\r```blockmath\n$$c$$\n```"},
        // Code is what the parser takes for code: a fence has at most three spaces before it, on
        // top of the indentation of the list item or quote that holds it.
        {"a fence indented four spaces is an indented code line", "para\n\n    ```\n\n\\(a\\)\n\n$$b$$",
         "para\n\n    ```\n\n`\\(a\\)`\n\n```blockmath\n$$b$$\n```"},
        {"an indented code block stays", "para\n\n    \\(a\\) $$b$$\n\n\\(c\\)",
         "para\n\n    \\(a\\) $$b$$\n\n`\\(c\\)`"},
        {"four spaces after a paragraph line are no code", "para\n    ```\n\\(a\\)", "para\n    ```\n`\\(a\\)`"},
        {"fence in a quote", "> ```\n> \\(a\\)\n> ```\n\n\\(b\\)", "> ```\n> \\(a\\)\n> ```\n\n`\\(b\\)`"},
        {"fence indented within its list item", "1.  a\n\n     ```\n     \\(x\\)\n     ```\n\n\\(y\\)",
         "1.  a\n\n     ```\n     \\(x\\)\n     ```\n\n`\\(y\\)`"},
        {"unclosed fence in a quote ends with the quote", "> ```\n> \\(a\\)\n\n\\(b\\)",
         "> ```\n> \\(a\\)\n\n`\\(b\\)`"},
        // No table: the indented line goes on with the paragraph.
        {"a second delimiter cell of a lone colon", "Mass\n-|:\n    where \\(m\\) is the mass",
         "Mass\n-|:\n    where `\\(m\\)` is the mass"},
        {"a head row of a pipe and a vertical tab", "|\v\n-|\n    where \\(m\\) is the mass",
         "|\v\n-|\n    where `\\(m\\)` is the mass"},
        {"a body row of a pipe and a form feed", "m\n-|\n|\f\n    where \\(m\\) is the mass",
         "m\n-|\n|\f\n    where `\\(m\\)` is the mass"},
        // A table whose head is a lazy line of a quote ends the quote: the indented line is code.
        {"a head row lazy in a quote", ">)\n |\n>-|\n    where \\(m\\) is the mass",
         ">)\n |\n>-|\n    where \\(m\\) is the mass"},
    });
}

TEST(LaTexPreProcessorTest, RulesSwitchThePassesOnAndOff) {
    const QString text = QStringLiteral("$$a$$\n\\[b\\]\n\\(c\\)");
    EXPECT_EQ(both(text, {}), text);
    EXPECT_EQ(both(text, {LatexMatching::inlineSlashBracket}), QStringLiteral("$$a$$\n\\[b\\]\n`\\(c\\)`"));
    EXPECT_EQ(both(text, {LatexMatching::blockDollar}), QStringLiteral("```blockmath\n$$a$$\n```\n\\[b\\]\n\\(c\\)"));
    EXPECT_EQ(both(text, {LatexMatching::blockSlashBracket}),
              QStringLiteral("$$a$$\n```blockmath\n\\[b\\]\n```\n\\(c\\)"));
}

TEST(LaTexPreProcessorTest, FiltersUnsupportedCommands) {
    const Case cases[] = {
        {"boxed keeps its braces", "\\boxed{x}", "{x}"},
        {"fractions", "\\dfrac{1}{2}+\\tfrac{3}{4}", "\\frac{1}{2}+\\frac{3}{4}"},
        {"one prime", "f'(x)", "f^\\prime(x)"},
        {"two primes are one superscript", "f''(x)", "f^{\\prime\\prime}(x)"},
        {"three primes", "g'''", "g^{\\prime\\prime\\prime}"},
        {"prime in text", "\\text{it's}", "\\text{it^\\primes}"},
        {"vectors and arrows", "\\overrightarrow{AB} \\implies \\rightleftharpoons",
         "\\vec{AB} \\Rightarrow \\Leftrightarrow"},
        {"dots", "1,\\dots,n", "1,\\ldots,n"},
        {"dotsc is its own command", "1,\\dotsc,n", "1,\\dotsc,n"},
        {"sized brackets", "\\bigl( \\Biggr] \\big| \\Bigl\\{", "( ] | \\{"},
        {"other big commands stay", "\\bigg( \\bigm| \\bigcup \\Big( \\Bigg(", "\\bigg( \\bigm| \\bigcup \\Big( \\Bigg("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filteringUnsupportedSyntaxes(QString::fromUtf8(c.input)), QString::fromUtf8(c.output));
    }
}

// The combined pass hides the code once for both kinds of formula; it must give exactly what the
// display pass followed by the inline pass gives, also where a formula swallows code or brackets.
TEST(LaTexPreProcessorTest, CombinedPassEqualsBothPassesInTurn) {
    const char* const inputs[] = {
        "$$a$$\n\\(b\\)",
        "no code $$x$$ inline \\(y\\)\n$$\nz\n$$\n\\[w\\]\nand \\(v\\)",
        "text `code \\(x\\)` then\n$$\nx \\(q\\)\n$$\nand \\(y\\)",
        "$$ a `c` b $$\n\\(x\\)",
        "$$a\n```\ncode \\(z\\)\n```\nb$$\n\\(x\\)",
        "$$\n\\[ a \\]\n$$\n\\(x\\)",
        "\\[ p\n$$ a \\]\n$$ q \\]\n\\(x\\)",
        "\\(a\n$$x$$\nb\\)",
        "$$\\\\boxed(x)$$\n\\(y\\)",
        "$$\\\\big[x$$\n\\]\n\\[y\\]\n\\(z\\)",
        "\xEF\xB7\x90" "0\xEF\xB7\x91 $$x$$\n\\(y\\)",
        "  $$\n  x\n  $$\n- \\(a\\)\n  - $$b$$",
        "```\n$$x$$\n```\n\\(y\\)\n$$z$$",
        "~~~\n\\(a\\)\n~~~\n$$b$$\n\\(c\\)",
        "$$a$$\n```\n\\(b\\)",
        "> $$a$$\n> \\(b\\)\n$$c$$ ``x`` \\(d\\) `e",
        "\\(a`b\\) `c\n\n$$d$$` \\(e\\)",
        // A formula block changes which later lines are code.
        "$$\n$$\n    \\(a\\)",
        "$$x$$\n    \\(a\\)",
        "- a\n$$x$$\n      where \\(m\\) is the mass.",
        "1. a\n\n$$x$$\n     \\(b\\)",
        "> $$\n> x\n> $$\n>     \\(a\\)",
        "\\[x\\]\n    \\(a\\)",
        "$$x$$\n\\[y\\]\n    \\(a\\)",
    };
    const LatexMatchingSet ruleSets[] = {
        kAllRules,
        {LatexMatching::inlineSlashBracket, LatexMatching::blockDollar},
        {LatexMatching::inlineSlashBracket, LatexMatching::blockSlashBracket},
        {LatexMatching::blockDollar, LatexMatching::blockSlashBracket},
    };
    const LaTexPreProcessorImpl processor;
    for (const char* input : inputs) {
        for (const LatexMatchingSet& rules : ruleSets) {
            const QString withLineFeeds = both(QString::fromUtf8(input), rules);
            // Every kind of line end the parser knows gives the same formulas.
            for (const QString& lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
                SCOPED_TRACE(QString::fromUtf8(input).replace(QLatin1Char('\n'), lineEnd).toStdString());
                const QString text = QString::fromUtf8(input).replace(QLatin1Char('\n'), lineEnd);
                const QString passes = both(text, rules);
                EXPECT_EQ(processor.process(text, rules), passes);
                EXPECT_EQ(processor.processWithinCellBudget(text, rules), TableCellLimit::apply(passes));
                EXPECT_EQ(passes.count(QStringLiteral("blockmath")), withLineFeeds.count(QStringLiteral("blockmath")));
                EXPECT_EQ(passes.count(QStringLiteral("`\\(")), withLineFeeds.count(QStringLiteral("`\\(")));
            }
        }
    }
}

// A display formula written as a row of a table near its cell budget: its fence lines are two more
// rows, which can take the table past the budget. On both sides of that edge the pre-processed text
// is one the limit leaves as it is, as a parse needs it.
TEST(LaTexPreProcessorTest, FormulaBlocksKeepTablesWithinTheirBudget) {
    const LaTexPreProcessorImpl processor;
    const qsizetype columns = TableCellLimit::kMaxColumns;
    const QString head = QStringLiteral("|h").repeated(columns) + QStringLiteral("|\n") +
                         QStringLiteral("|-").repeated(columns) + QStringLiteral("|\n");
    int endedByTheFences = 0;
    for (const char* formula : {"$$x$$", "\\[x\\]", "  $$\n  x\n  $$"}) {
        for (qsizetype rows = 110; rows < 140; ++rows) {
            const QString text = head + QStringLiteral("r\n").repeated(rows) + QString::fromUtf8(formula) +
                                 QStringLiteral("\nr\n\nafter \\(y\\)\n");
            SCOPED_TRACE(rows);
            const QString display = processor.processBlockMath(text, kAllRules);
            EXPECT_EQ(TableCellLimit::apply(display), display);
            const QString processed = processor.processWithinCellBudget(text, kAllRules);
            EXPECT_EQ(TableCellLimit::apply(processed), processed);
            EXPECT_EQ(processed, TableCellLimit::apply(processor.process(text, kAllRules)));
            if (TableCellLimit::apply(text) == text && display.count(QStringLiteral("\n\n")) > 1)
                ++endedByTheFences;
        }
    }
    // The edge lies inside the range for every formula.
    EXPECT_GE(endedByTheFences, 3);
}

namespace {

// The display pass as a line-anchored pattern, lines ending at CR, LF and CR LF as the parser ends
// them: what the display formula scanner must find, match for match.
QString displayPassByPattern(const QString& input) {
    constexpr auto options = QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression dollar(QStringLiteral(R"((*ANYCRLF)^(\h*)(\$\$.+?\h*\$\$)\h*$)"), options);
    static const QRegularExpression slashBracket(QStringLiteral(R"((*ANYCRLF)^(\h*)(\\\[.+?\h*\\\])\h*$)"), options);
    QString text = input;
    for (const QRegularExpression* expression : {&dollar, &slashBracket}) {
        const CodeMask mask = CodeMask::mask(text);
        const QString masked = mask.maskedText();
        QString out;
        qsizetype cursor = 0;
        for (QRegularExpressionMatchIterator it = expression->globalMatch(masked); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += masked.mid(cursor, match.capturedStart() - cursor);
            out += LaTexPreProcessorImpl::buildCodeBlock(match.captured(1), match.captured(2));
            cursor = match.capturedEnd();
        }
        text = mask.restore(out + masked.mid(cursor));
    }
    return text;
}

}  // namespace

TEST(LaTexPreProcessorTest, DisplayFormulasAreFoundAsTheLineAnchoredPatternFindsThem) {
    std::vector<QString> inputs = {
        QStringLiteral("$$a$$ \t\n$$b$$x\n$$c\n$$"),
        QStringLiteral("$$$$$\n$$$$\n$$ $$ $$"),
        QStringLiteral("x $$a$$\n \u00a0\u3000$$b\u2003$$\u2028\\[c\\]\r\n\\[d \\] e\\]\u0085"),
        QStringLiteral("$$a\r$$\r\n\\[\\]\\]\n\\[\\[x\\]"),
        QStringLiteral("$$a$$\n") + QChar(0xD800),
        QStringLiteral("$$") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("$$\n$$b$$"),
        QStringLiteral("$$a$$\nthen a longer line ") + QChar(0xDC00) + QStringLiteral(" and more after it"),
        QStringLiteral("$$a$$\nthen a longer line ") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("\n$$b$$"),
    };
    // Short texts over the characters that matter, many times over.
    const QString alphabet = QStringLiteral("$$\\[] \t\n\r\u2028\u00a0x`");
    QRandomGenerator random(20261214);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int length = random.bounded(1, 24);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(int(alphabet.size()))];
        inputs.push_back(text);
    }
    const LaTexPreProcessorImpl processor;
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        ASSERT_EQ(processor.processBlockMath(input, kAllRules), displayPassByPattern(input));
        ASSERT_EQ(processor.process(input, kAllRules), both(input));
    }
}

// Text that already holds a placeholder character would be restored wrongly, so it is not masked;
// the characters next to them are ordinary text. Places at the start, in the middle of a long
// text and at its very end.
TEST(CodeMaskTest, TextHoldingAPlaceholderCharacterIsLeftUnmasked) {
    struct Case {
        const char* name;
        QString text;
        bool masked;
    };
    const QString code = QStringLiteral("a `code` span and more words around it");
    const Case cases[] = {
        {"no placeholder", code, true},
        {"opening one first", QChar(0xFDD0) + code, false},
        {"closing one in the middle", code.left(17) + QChar(0xFDD1) + code.mid(17), false},
        {"opening one last", code + QChar(0xFDD0), false},
        {"closing one last", code + QChar(0xFDD1), false},
        {"the characters around them", QChar(0xFDCF) + code + QChar(0xFDD2) + QChar(0xFDD3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CodeMask mask = CodeMask::mask(c.text);
        EXPECT_EQ(!mask.isEmpty(), c.masked);
        EXPECT_EQ(mask.restore(mask.maskedText()), c.text);
    }
}

namespace {

// Random lines of the pieces that decide code, many of them blank, so that the scan often starts
// afresh.
QString randomBlocks(QRandomGenerator& random) {
    static const char* const kPieces[] = {
        " ",   "  ",  "    ", "> ",   "- ",  "1. ", "```", "~~~", "``` x", "a",   "|", "-|", "| a |",
        "---", "===", "# h",  "[a]: b", "`",  "``",  "`a`", "\\`",   "x `y", "\t", "<", "$$",
    };
    QString text;
    const int lines = random.bounded(4, 30);
    for (int line = 0; line < lines; ++line) {
        if (random.bounded(4) != 0) {
            const int pieces = random.bounded(0, 4);
            for (int piece = 0; piece < pieces; ++piece) {
                const int index = random.bounded(int(std::size(kPieces)));
                // Pieces the scan leaves to the parser, now and then only.
                if (index >= int(std::size(kPieces)) - 3 && random.bounded(8) != 0)
                    continue;
                text += QString::fromUtf8(kPieces[index]);
            }
            text += QStringLiteral("w");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Positions of a masked text that are not inside a placeholder, so an edit may start or end there.
std::vector<qsizetype> editablePositions(const QString& masked) {
    std::vector<qsizetype> positions;
    bool inside = false;
    for (qsizetype i = 0; i <= masked.size(); ++i) {
        if (!inside)
            positions.push_back(i);
        if (i < masked.size() && masked[i] == QChar(0xFDD0))
            inside = true;
        else if (i < masked.size() && masked[i] == QChar(0xFDD1))
            inside = false;
    }
    return positions;
}

}  // namespace

// The display passes edit a masked text in a few places and the next pass needs the code of the
// result: looked for again only around the edits, it must be what a fresh mask finds, over rounds
// of edits that wrap code in fences, delete it or write new lines.
TEST(CodeMaskTest, AMaskAfterEditsIsTheMaskOfTheEditedText) {
    QRandomGenerator random(20261215);
    for (int i = 0; i < 4000; ++i) {
        QString text = randomBlocks(random);
        CodeMask mask = CodeMask::maskWithinBudget(text);
        for (int round = 0; round < 3; ++round) {
            const QString masked = mask.maskedText();
            const std::vector<qsizetype> positions = editablePositions(masked);
            std::vector<qsizetype> cuts;
            for (int cut = 2 * random.bounded(1, 4); cut > 0; --cut)
                cuts.push_back(positions[size_t(random.bounded(int(positions.size())))]);
            std::sort(cuts.begin(), cuts.end());
            QString edited;
            std::vector<CodeMask::Edit> edits;
            std::vector<QString> replacements;
            qsizetype cursor = 0;
            for (size_t cut = 0; cut < cuts.size(); cut += 2) {
                const QString removed = masked.mid(cuts[cut], cuts[cut + 1] - cuts[cut]);
                QString replacement;
                switch (random.bounded(3)) {
                case 0: replacement = QStringLiteral("```x\n") + removed + QStringLiteral("\n```"); break;
                case 1: replacement = randomBlocks(random); break;
                default: break;
                }
                edited += masked.mid(cursor, cuts[cut] - cursor);
                edits.push_back({cuts[cut], cuts[cut + 1], edited.size(), edited.size() + replacement.size()});
                edited += replacement;
                replacements.push_back(replacement);
                cursor = cuts[cut + 1];
            }
            edited += masked.mid(cursor);
            std::vector<CodeMask::Edit> mapped = edits;
            const QString next = mask.restore(edited, mapped);
            SCOPED_TRACE(("from: " + text + "\nto: " + next).toStdString());
            ASSERT_EQ(next, mask.restore(edited));
            for (size_t e = 0; e < edits.size(); ++e) {
                EXPECT_EQ(text.mid(mapped[e].start, mapped[e].end - mapped[e].start),
                          mask.restore(masked.mid(edits[e].start, edits[e].end - edits[e].start)));
                EXPECT_EQ(next.mid(mapped[e].newStart, mapped[e].newEnd - mapped[e].newStart),
                          mask.restore(replacements[e]));
            }
            const CodeMask after = mask.afterEdits(next, mapped);
            ASSERT_EQ(after.maskedText(), CodeMask::maskWithinBudget(next).maskedText());
            ASSERT_EQ(after.restore(after.maskedText()), next);
            text = next;
            mask = after;
        }
    }
}

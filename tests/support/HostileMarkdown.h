#pragma once

// Hostile answers for the Markdown pipeline, made to a given size, shared by its tests and its
// benchmark. Each class counts what it wrote (rows, formulas, words), so a caller can check that
// all of it comes out of the pipeline.
#include <QString>

#include <algorithm>
#include <ostream>
#include <vector>

namespace vontel::testing {

struct HostileMarkdown {
    QString text;
    // How many times the class's marker character or word went in.
    qsizetype markers = 0;
};

struct HostileClass {
    const char* name;
    // What the pipeline must keep: a character or word that the class counted.
    const char* marker;
    HostileMarkdown (*make)(qsizetype size);
};

namespace hostile {

// A head of size/16 columns over one-cell rows: unbounded, cmark-gfm pads every row to the head.
inline HostileMarkdown wideHeadShortRows(qsizetype size) {
    const qsizetype columns = std::max<qsizetype>(8, size / 16);
    HostileMarkdown out;
    out.text = QStringLiteral("|h").repeated(columns) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(columns) +
               QStringLiteral("|\n");
    while (out.text.size() + 2 <= size) {
        out.text += QStringLiteral("r\n");
        ++out.markers;
    }
    return out;
}

// One head cell of half the size, every other character one the table printer escapes, over
// rows of two cells: padded to the head cell, every row would be as wide as half the answer.
inline HostileMarkdown longHeadCell(qsizetype size) {
    HostileMarkdown out;
    out.text = QStringLiteral("| ") + QStringLiteral("a_").repeated(size / 4) + QStringLiteral(" | b |\n|---|---|\n");
    while (out.text.size() + 10 <= size) {
        out.text += QStringLiteral("| r | s |\n");
        ++out.markers;
    }
    return out;
}

// Code blocks and formulas with LF, CR LF and lone CR line ends in turn: every formula outside the
// code must become one, every one inside must stay code.
inline HostileMarkdown mixedLineEnds(qsizetype size) {
    static const QString kEnds[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString& e = kEnds[i % 3];
        const QString section = QStringLiteral("```") + e + QStringLiteral("$$c$$ \\(c\\)") + e + QStringLiteral("```") + e +
                                QStringLiteral("$$") + e + QStringLiteral("f") + e + QStringLiteral("$$") + e +
                                QStringLiteral("text \\(g\\)") + e + e;
        if (out.text.size() + section.size() > size)
            break;
        out.text += section;
        ++out.markers;
    }
    return out;
}

// Display formulas whose text holds a line of backticks, directly or once \boxed is removed.
inline HostileMarkdown backtickFormulas(qsizetype size) {
    static const QString kSections[] = {
        QStringLiteral("$$```$$\n\nafter\n\n"),
        QStringLiteral("$$\n`\\boxed``\n$$\n\nafter\n\n"),
        QStringLiteral("- item\n\n  $$\n  x ````` y\n  $$\n\nafter\n\n"),
    };
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString& section = kSections[i % 3];
        if (out.text.size() + section.size() > size)
            break;
        out.text += section;
        ++out.markers;
    }
    return out;
}

inline HostileMarkdown deepQuotes(qsizetype size) {
    return {QString(std::max<qsizetype>(1, size - 6), QLatin1Char('>')) + QStringLiteral(" deep\n"), 1};
}

inline HostileMarkdown deepLists(qsizetype size) {
    HostileMarkdown out;
    for (qsizetype depth = 0;; ++depth) {
        const QString line = QString(2 * depth, QLatin1Char(' ')) + QStringLiteral("- item\n");
        if (out.text.size() + line.size() > size)
            break;
        out.text += line;
        ++out.markers;
    }
    return out;
}

// Full rows of size/64 columns: no padding, just many cells.
inline HostileMarkdown longPipeRows(qsizetype size) {
    const qsizetype columns = std::max<qsizetype>(8, size / 64);
    HostileMarkdown out;
    out.text = QStringLiteral("| h ").repeated(columns) + QStringLiteral("|\n") + QStringLiteral("|---").repeated(columns) +
               QStringLiteral("|\n");
    const QString row = QStringLiteral("| c ").repeated(columns) + QStringLiteral("|\n");
    while (out.text.size() + row.size() <= size) {
        out.text += row;
        out.markers += columns;
    }
    return out;
}

// As many cells as a table may hold: rows of sixty empty cells, a byte each.
inline HostileMarkdown emptyCellRows(qsizetype size) {
    constexpr qsizetype kColumns = 60;
    HostileMarkdown out;
    out.text = QStringLiteral("|e").repeated(kColumns) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(kColumns) +
               QStringLiteral("|\n");
    const QString row = QStringLiteral("r") + QString(kColumns, QLatin1Char('|')) + QStringLiteral("\n");
    while (out.text.size() + row.size() <= size) {
        out.text += row;
        ++out.markers;
    }
    return out;
}

// Thousands of tiny blocks of every kind.
inline HostileMarkdown manyBlocks(qsizetype size) {
    static const QString kBlocks[] = {QStringLiteral("w\n\n"), QStringLiteral("# w\n"), QStringLiteral("- w\n\n"),
                                      QStringLiteral("> w\n\n"), QStringLiteral("1. w\n\n"), QStringLiteral("---\n")};
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString& block = kBlocks[i % 6];
        if (out.text.size() + block.size() > size)
            break;
        out.text += block;
        out.markers += block.count(QLatin1Char('w'));
    }
    return out;
}

// Openers that never close: formulas, code, emphasis, links.
inline HostileMarkdown unmatchedDelimiters(qsizetype size) {
    static const QString kLines[] = {
        QStringLiteral("Some \\(x + y and more\n"), QStringLiteral("$$ a + b more\n"),
        QStringLiteral("\\[ never closed more\n"),  QStringLiteral("** and [link ( more\n"),
        QStringLiteral("`` tick more\n"),           QStringLiteral("_ ~~ more <a\n"),
    };
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString& line = kLines[i % 6];
        if (out.text.size() + line.size() > size)
            break;
        out.text += line;
        ++out.markers;
    }
    return out;
}

// One paragraph: a run of single quotes, then one of double quotes, between words.
inline HostileMarkdown quoteRuns(qsizetype size) {
    const qsizetype run = std::max<qsizetype>(1, (size - 8) / 2);
    return {QStringLiteral("q ") + QString(run, QLatin1Char('\'')) + QStringLiteral(" q ") +
                QString(run, QLatin1Char('"')) + QStringLiteral(" q"),
            3};
}

// One paragraph of quotes between letters, none of which smart punctuation can pair.
inline HostileMarkdown quotedLetters(qsizetype size) {
    HostileMarkdown out;
    while (out.text.size() + 2 <= size) {
        out.text += out.markers % 2 == 0 ? QStringLiteral("x'") : QStringLiteral("x\"");
        ++out.markers;
    }
    return out;
}

// Quote runs behind a first line that the code scan leaves to a parse: a tab-indented line, or
// a tag line holding a backtick.
inline HostileMarkdown quoteRunsAfterTabLine(qsizetype size) {
    HostileMarkdown out = quoteRuns(size - 4);
    out.text.prepend(QStringLiteral("\tx\n\n"));
    return out;
}

inline HostileMarkdown quoteRunsAfterTagLine(qsizetype size) {
    HostileMarkdown out = quoteRuns(size - 8);
    out.text.prepend(QStringLiteral("<br> `\n\n"));
    return out;
}

// A backtick that pairs with nothing, then a heading of quotes ending in a backtick: no code span
// spans the two blocks.
inline HostileMarkdown quotesAfterUnpairedBacktick(qsizetype size) {
    return {QStringLiteral("`a q\n# q ") + QString(std::max<qsizetype>(1, size - 12), QLatin1Char('\'')) +
                QStringLiteral("`"),
            2};
}

// A paragraph that opens with '<' but is no HTML, followed by quotes.
inline HostileMarkdown quotesAfterLessThan(qsizetype size) {
    return {QStringLiteral("<3 q\n") + QString(std::max<qsizetype>(1, size - 8), QLatin1Char('\'')) +
                QStringLiteral(" q"),
            2};
}

// Single tildes around quotes: strike-through delimiters that pair, each with a quote inside.
inline HostileMarkdown strikeThroughQuotes(qsizetype size) {
    return {QStringLiteral("q ") + QStringLiteral("~'~\"").repeated(std::max<qsizetype>(1, (size - 4) / 4)) +
                QStringLiteral(" q"),
            2};
}

// One paragraph of quotes and emphasis characters in turn: every quote may pair and every run
// may open, so both smart punctuation and emphasis keep delimiters for all of them.
inline HostileMarkdown quotesAndEmphasis(qsizetype size) {
    return {QStringLiteral("q ") + QStringLiteral("'*\"_").repeated(std::max<qsizetype>(1, (size - 4) / 4)) +
                QStringLiteral(" q"),
            2};
}

// A run of quotes that each walk back to the first, past any block's budget.
inline QString hostileQuoteRun() {
    return QStringLiteral("q ") + QString(600, QLatin1Char('\'')) + QStringLiteral(" q");
}

// Paragraphs of ordinary dialogue between paragraphs over their budget: both kinds in one answer,
// each shown its own way.
inline HostileMarkdown mixedOverAndUnder(qsizetype size) {
    const QString ordinary = QStringLiteral("\"Yes,\" she said -- \"it's fine...\" q\n\n");
    const QString over = hostileQuoteRun() + QStringLiteral("\n\n");
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString& block = i % 2 == 0 ? ordinary : over;
        if (out.text.size() + block.size() > size)
            break;
        out.text += block;
        out.markers += block.count(QLatin1Char('q'));
    }
    return out;
}

// Blocks over their budget that open with a reference definition, a quote in its label and
// title, which the next paragraph uses.
inline HostileMarkdown definitionsInHostileBlocks(qsizetype size) {
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString label = QStringLiteral("it's %1").arg(i);
        const QString section = QStringLiteral("[") + label + QStringLiteral("]: /u 't'\n") + hostileQuoteRun() +
                                QStringLiteral("\n\nsee [ref][") + label + QStringLiteral("]\n\n");
        if (out.text.size() + section.size() > size)
            break;
        out.text += section;
        ++out.markers;
    }
    return out;
}

// One paragraph of dialogue whose every other line escapes its quotes or writes them as
// entities: dense, but ordinary quoting that cmark-gfm works out in linear time.
inline HostileMarkdown escapedDialogue(qsizetype size) {
    HostileMarkdown out;
    for (qsizetype i = 0;; ++i) {
        const QString line = i % 2 == 0 ? QStringLiteral("\"Yes,\" she said, \"it's fine.\" 'Fine' -- \"sure...\"\n")
                                        : QStringLiteral("He typed \\\"quit\\\" and \\'exit\\', &quot;twice&quot; &#39;then&#39;.\n");
        if (out.text.size() + line.size() > size)
            break;
        out.text += line;
        out.markers += i % 2;
    }
    return out;
}

// A piece repeated to the size, each copy counted once.
inline HostileMarkdown repeatedPiece(const QString& piece, qsizetype size) {
    const qsizetype times = std::max<qsizetype>(1, size / piece.size());
    return {piece.repeated(times), times};
}

// Image openers that never close, then links: each link walks down all the openers.
inline HostileMarkdown imageOpenersThenLinks(qsizetype size) {
    const qsizetype openers = std::max<qsizetype>(1, size / 4);
    return {QStringLiteral("![").repeated(openers) + QStringLiteral("[]()").repeated(std::max<qsizetype>(1, size / 8)),
            openers};
}

inline HostileMarkdown imageOpenerBeforeEachLink(qsizetype size) {
    return repeatedPiece(QStringLiteral("![[]()"), size);
}

inline HostileMarkdown imageOpenerWithTextBeforeEachLink(qsizetype size) {
    return repeatedPiece(QStringLiteral("![x[y](z)"), size);
}

// A quote after every link of one paragraph: each link that closes walks down all the quotes.
inline HostileMarkdown singleQuoteAfterEachLink(qsizetype size) {
    return repeatedPiece(QStringLiteral("[a](/u) '"), size);
}

inline HostileMarkdown doubleQuoteAfterEachLink(qsizetype size) {
    return repeatedPiece(QStringLiteral("[a](/u) \""), size);
}

inline HostileMarkdown apostropheAfterEachLink(qsizetype size) {
    return repeatedPiece(QStringLiteral("[a](/u) it's "), size);
}

inline HostileMarkdown quoteAfterEachLinkWithQuotedTitle(qsizetype size) {
    return repeatedPiece(QStringLiteral("[a](/u \"'\") '"), size);
}

// The bracket shape behind code whose fences a simple reading takes otherwise: a fence with an
// info string inside a fence (no closer), and a fence in a quote that the quote's end closes.
inline HostileMarkdown imageOpenersBehind(const QString& code, qsizetype size) {
    HostileMarkdown out = imageOpenersThenLinks(size - code.size());
    out.text.prepend(code);
    return out;
}

inline HostileMarkdown imageOpenersBehindInfoStringFence(qsizetype size) {
    return imageOpenersBehind(QStringLiteral("```\n```js\n```\n\n"), size);
}

inline HostileMarkdown imageOpenersBehindQuotedFence(qsizetype size) {
    return imageOpenersBehind(QStringLiteral("> ```\n> x\n\n"), size);
}

}  // namespace hostile

inline void PrintTo(const HostileClass& hostileClass, std::ostream* os) {
    *os << hostileClass.name;
}

inline const std::vector<HostileClass>& hostileClasses() {
    static const std::vector<HostileClass> classes = {
        {"wide_head_short_rows", "r", hostile::wideHeadShortRows},
        {"long_head_cell", "r", hostile::longHeadCell},
        {"mixed_line_ends", "text", hostile::mixedLineEnds},
        {"backtick_formulas", "after", hostile::backtickFormulas},
        {"deep_quotes", "deep", hostile::deepQuotes},
        {"deep_lists", "item", hostile::deepLists},
        {"long_pipe_rows", "c", hostile::longPipeRows},
        {"empty_cell_rows", "r", hostile::emptyCellRows},
        {"many_blocks", "w", hostile::manyBlocks},
        {"unmatched_delimiters", "more", hostile::unmatchedDelimiters},
        {"quote_runs", "q", hostile::quoteRuns},
        {"quoted_letters", "x", hostile::quotedLetters},
        {"quote_runs_after_tab_line", "q", hostile::quoteRunsAfterTabLine},
        {"quote_runs_after_tag_line", "q", hostile::quoteRunsAfterTagLine},
        {"quotes_after_unpaired_backtick", "q", hostile::quotesAfterUnpairedBacktick},
        {"quotes_after_less_than", "q", hostile::quotesAfterLessThan},
        {"strike_through_quotes", "q", hostile::strikeThroughQuotes},
        {"quotes_and_emphasis", "q", hostile::quotesAndEmphasis},
        {"mixed_over_and_under", "q", hostile::mixedOverAndUnder},
        {"definitions_in_hostile_blocks", "ref", hostile::definitionsInHostileBlocks},
        {"escaped_dialogue", "quit", hostile::escapedDialogue},
        {"image_openers_then_links", "!", hostile::imageOpenersThenLinks},
        {"image_opener_before_each_link", "!", hostile::imageOpenerBeforeEachLink},
        {"image_opener_with_text_before_each_link", "x", hostile::imageOpenerWithTextBeforeEachLink},
        {"single_quote_after_each_link", "a", hostile::singleQuoteAfterEachLink},
        {"double_quote_after_each_link", "a", hostile::doubleQuoteAfterEachLink},
        {"apostrophe_after_each_link", "a", hostile::apostropheAfterEachLink},
        {"quote_after_each_link_with_quoted_title", "a", hostile::quoteAfterEachLinkWithQuotedTitle},
        {"image_openers_behind_info_string_fence", "!", hostile::imageOpenersBehindInfoStringFence},
        {"image_openers_behind_quoted_fence", "!", hostile::imageOpenersBehindQuotedFence},
        // Openers of inline HTML that never close, each read on to the end of the paragraph, and an
        // emphasis or strike-through opener after every link, which each link walks down.
        {"processing_instruction_openers", "?",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("a <? "), size); }},
        {"declaration_openers", "X",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("a <!X "), size); }},
        {"cdata_openers", "CDATA",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("a <![CDATA[ "), size); }},
        {"comment_openers", "x",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("a <!--x "), size); }},
        {"emphasis_after_each_link", "a",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("[a](/u) *"), size); }},
        {"strike_through_after_each_link", "a",
         [](qsizetype size) { return hostile::repeatedPiece(QStringLiteral("[a](/u) ~~"), size); }},
    };
    return classes;
}

}  // namespace vontel::testing

#pragma once

#include "markdown/parser/MarkdownParseOption.h"

#include <QString>

namespace vontel::markdown {

// Rewrites complete LaTeX formulas of a raw Markdown text into Markdown that survives parsing:
// a display formula becomes a fenced code block with the info string "blockmath" that holds the
// formula as the model wrote it, its delimiters included (DisplayFormula reads it back); an inline
// formula a code span that keeps its \( \) delimiters, its backtick run longer than any inside.
// Both carry the formula as written; the conversions adapt it to the typesetter.
// Everything else, including code, stays as written, except that tables past their cell budget are ended early (TableCellLimit), which
// every parse does as well. Stateless; any thread may call it.
class LaTexPreProcessor {
public:
    virtual ~LaTexPreProcessor() = default;
    virtual QString processBlockMath(const QString& input, const LatexMatchingSet& rules) const = 0;
    virtual QString processInlineMath(const QString& input, const LatexMatchingSet& rules) const = 0;
    // Display formulas, then inline ones: the two passes above in that order.
    virtual QString process(const QString& input, const LatexMatchingSet& rules) const {
        return processInlineMath(processBlockMath(input, rules), rules);
    }
    // What process() gives, with its tables held to their budget as a parse would hold them:
    // ready for MarkdownTree::parseWithinCellBudget.
    virtual QString processWithinCellBudget(const QString& input, const LatexMatchingSet& rules) const;
};

class LaTexPreProcessorImpl final : public LaTexPreProcessor {
public:
    QString processBlockMath(const QString& input, const LatexMatchingSet& rules) const override;
    QString processInlineMath(const QString& input, const LatexMatchingSet& rules) const override;
    // The same result as the two passes in turn, with less work where a pass changes nothing.
    QString process(const QString& input, const LatexMatchingSet& rules) const override;
    // Counts the tables once, and holds them to the budget again only where a pass may have
    // taken one past it.
    QString processWithinCellBudget(const QString& input, const LatexMatchingSet& rules) const override;

    // The replacement for one display formula: the indentation of its opening line and the
    // formula from its opening delimiter to its closing one.
    static QString buildCodeBlock(const QString& indentation, const QString& formula);
};

// A display formula read back from the text of its "blockmath" block.
struct DisplayFormula {
    // What is typeset: the formula between its delimiters, without the line breaks at its ends and
    // the space before its closing delimiter, adapted to the typesetter, ending in a line break.
    QString latex;
    // What is shown when it cannot be typeset: the formula as written, delimiters included. A
    // block without delimiters, as a model may write one, is its text between \[ \].
    QString source;

    static DisplayFormula fromBlock(const QString& code);

    bool operator==(const DisplayFormula&) const = default;
};

// The command rewrites that adapt a formula to what the math typesetter accepts.
QString filteringUnsupportedSyntaxes(const QString& latex);
// "\dfrac" and then "\tfrac" become "\frac".
QString replacingFrac(const QString& latex);

}  // namespace vontel::markdown

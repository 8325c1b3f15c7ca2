#pragma once

#include "markdown/parser/CodeBlockScanner.h"

#include <QString>

#include <optional>
#include <vector>

namespace vontel::markdown {

// Hides the code blocks and code spans of a raw Markdown text behind placeholders, so that text
// passes leave code as written, and puts them back afterwards. Code blocks, fenced and indented,
// are the ones cmark-gfm finds (CodeBlockScanner); code spans are found between them by their
// backtick runs.
class CodeMask {
public:
    // A replaced part of a text: [start, end) of the old text became [newStart, newEnd) of the new.
    struct Edit {
        qsizetype start;
        qsizetype end;
        qsizetype newStart;
        qsizetype newEnd;
    };

    // Masks the text with its table cells held to their budget (TableCellLimit), which is the
    // text that restore() gives back.
    static CodeMask mask(const QString& text);
    // The same for a text already held to the budget.
    static CodeMask maskWithinBudget(const QString& text);

    const QString& maskedText() const { return m_masked; }
    bool isEmpty() const { return m_regions.empty(); }
    // Puts the hidden code back into a text derived from the masked one.
    QString restore(const QString& text) const;
    // The same, for a text that differs from the masked one in `edits`, given in masked units of
    // both and turned into units of this mask's text and of the result.
    QString restore(const QString& text, std::vector<Edit>& edits) const;

    // The mask of `text`, which is this mask's text with `edits`: the same as maskWithinBudget(text),
    // but the code is looked for afresh only around the edits where that is known to suffice.
    CodeMask afterEdits(const QString& text, const std::vector<Edit>& edits) const;

    static bool containsPlaceholder(QStringView text);

private:
    struct Region {
        qsizetype start;
        qsizetype end;
        qsizetype maskedStart;
        qsizetype maskedEnd;
    };
    using Range = CodeBlockScanner::Lines;

    static CodeMask build(const QString& text, const std::vector<Range>& ranges, std::vector<qsizetype> freshStarts);
    qsizetype textPosition(qsizetype masked) const;

    QString m_text;
    QString m_masked;
    std::vector<Region> m_regions;
    qsizetype m_regionUnits = 0;
    // Where the code scan of the text can begin afresh, 0 first; none when the parser found the code.
    std::optional<std::vector<qsizetype>> m_freshStarts;
};

}  // namespace vontel::markdown

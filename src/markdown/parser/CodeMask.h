#pragma once

#include <QString>
#include <QStringList>

namespace vontel::markdown {

// Hides the code blocks and code spans of a raw Markdown text behind placeholders, so that text
// passes leave code as written, and puts them back afterwards. Code blocks, fenced and indented,
// are the ones cmark-gfm finds (CodeBlockScanner); code spans are found between them by their
// backtick runs.
class CodeMask {
public:
    // Masks the text with its table cells held to their budget (TableCellLimit), which is the
    // text that restore() gives back.
    static CodeMask mask(const QString& text);
    // The same for a text already held to the budget.
    static CodeMask maskWithinBudget(const QString& text);

    const QString& maskedText() const { return m_masked; }
    bool isEmpty() const { return m_regions.isEmpty(); }
    // Puts the hidden code back into a text derived from the masked one.
    QString restore(const QString& text) const;

    static bool containsPlaceholder(QStringView text);

private:
    QString m_masked;
    QStringList m_regions;
    qsizetype m_regionUnits = 0;
};

}  // namespace vontel::markdown

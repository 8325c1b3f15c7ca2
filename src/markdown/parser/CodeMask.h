#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vontel::markdown {

// Hides the code blocks and code spans of a raw Markdown text behind placeholders, so that text
// passes leave code as written, and puts them back afterwards. Code blocks, fenced and indented,
// are the ones cmark-gfm finds (a fence that is never closed runs to the end of its container);
// code spans are found between them by their backtick runs.
class CodeMask {
public:
    // Masks the text with its table cells held to their budget (TableCellLimit), which is the
    // text that restore() gives back.
    static CodeMask mask(const QString& text);

    const QString& maskedText() const { return m_masked; }
    bool isEmpty() const { return m_regions.isEmpty(); }
    // Puts the hidden code back into a text derived from the masked one.
    QString restore(const QString& text) const;

    // Hides one more piece and returns its placeholder; absent when the text already held the
    // placeholder characters, so that nothing can be hidden in it.
    std::optional<QString> hide(const QString& piece);
    static bool containsPlaceholder(QStringView text);

private:
    QString m_masked;
    QStringList m_regions;
    bool m_canHide = true;
};

}  // namespace vontel::markdown

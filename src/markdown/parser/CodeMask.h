#pragma once

#include <QString>
#include <QStringList>

namespace vontel::markdown {

// Hides fenced code blocks and code spans of a raw Markdown text behind placeholders, so that
// text passes leave code as written, and puts them back afterwards. A fence that is never closed
// runs to the end of the text, as it does for the parser.
class CodeMask {
public:
    static CodeMask mask(const QString& text);

    const QString& maskedText() const { return m_masked; }
    bool isEmpty() const { return m_regions.isEmpty(); }
    // Puts the hidden code back into a text derived from the masked one.
    QString restore(const QString& text) const;

private:
    QString m_masked;
    QStringList m_regions;
};

}  // namespace vontel::markdown

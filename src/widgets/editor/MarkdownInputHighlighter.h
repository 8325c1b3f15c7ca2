#pragma once

#include <QSyntaxHighlighter>

namespace vontel::widgets {

// The editor's light, live Markdown look: **bold** and headings (one to three number signs, then
// white space, then the rest of the line) in the semibold 14-point font, `inline code` in the
// monospaced 13-point font and the secondary text colour. Only the text between the markers is
// styled; the markers keep the plain look. Formats live in the layout, not in the text, so they
// never enter the undo history and newly typed text never inherits them; after an edit only the
// changed blocks (and those whose heading state it changes) are styled again. Rules apply in that
// order, a later one overriding only what it names. Main thread.
class MarkdownInputHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit MarkdownInputHighlighter(QTextDocument* document);

    // Blocks styled since creation.
    int styledBlockCount() const { return m_styledBlocks; }

protected:
    void highlightBlock(const QString& text) override;

private:
    int m_styledBlocks = 0;
};

} // namespace vontel::widgets

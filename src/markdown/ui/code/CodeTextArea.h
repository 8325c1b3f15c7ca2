#pragma once

#include "markdown/highlight/HighlightedCode.h"
#include "markdown/ui/MarkdownContext.h"

#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace vontel::markdown {

class InsertionFade;

// The code area of a code block: the code in the monospaced font, one layout per line, never
// wrapped, inside 16 points of padding. A line wider than the area scrolls sideways (wheel, or
// the slim bar that shows in the bottom padding while something is out of view). The area is
// exactly as tall as its lines plus the padding. It is a Tab stop, read by a screen reader as
// read-only text named by its first line (CodeAccessible): Up and Down go from line to line,
// Left and Right scroll sideways. Main thread.
class CodeTextArea final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kPointSize = 15;
    static constexpr qreal kKerning = -0.12;
    static constexpr qreal kLineHeight = 20;

    CodeTextArea(const MarkdownContext& context, QWidget* parent);

    // The code as the block holds it; one final line break is not shown as an empty line.
    void setCode(const QString& code);
    // Colours the code by the last highlight, as far as its text agrees with the code; the rest
    // stays in the plain colour until a newer highlight arrives.
    void setHighlight(HighlightedCode highlight);

    const QString& code() const { return m_code; }
    // The code as shown and read: without its final line break.
    QString shownText() const;
    // Where the keyboard is in the code: the start of a line, moved by Up and Down.
    int caretOffset() const;
    const std::optional<HighlightedCode>& highlight() const { return m_highlight; }
    // The formats the code is drawn with, over the shown text (for tests and the gallery).
    QList<QTextLayout::FormatRange> formats() const;
    // The colour of code no highlight colours: readable on the block's background.
    QColor plainColor() const;
    qreal contentWidth() const { return m_contentWidth; }
    int scrollOffset() const;
    void setScrollOffset(int offset);
    QScrollBar* scrollBar() const { return m_scrollBar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void updateScrollBar();
    qreal lineStep() const;

    const MarkdownContext& m_context;
    QFont m_font;
    QString m_code;
    std::optional<HighlightedCode> m_highlight;
    std::vector<std::unique_ptr<QTextLayout>> m_lines;
    qreal m_contentWidth = 0;
    QScrollBar* m_scrollBar;
    InsertionFade* m_fade;
    int m_caretLine = 0;
};

}  // namespace vontel::markdown

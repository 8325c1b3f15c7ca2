#pragma once

#include "markdown/ui/MarkdownContext.h"

#include <QWidget>

#include <memory>

class QTextDocument;

namespace vontel::markdown {

// One display formula: typeset by the math engine in the display style, in the paragraph text
// colour at 17 points, at the leading edge of the row. The row is as tall as the formula plus one
// point, with the formula centred in it; a formula wider than the column scrolls sideways with the
// wheel, without a bar. A formula that does not parse shows its source instead, with delimiters,
// on one line in the inline code style, and scrolls the same way. Main thread only.
class BlockMathView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kPointSize = 17;

    BlockMathView(const MarkdownContext& context, QWidget* parent);
    ~BlockMathView() override;

    // Updates the formula on the existing view; the point size stays the one it was made with.
    void setLatex(const QString& latex);
    const QString& latex() const { return m_latex; }

    // Whether the formula is shown as its source, because it does not parse.
    bool showsSource() const { return m_showsSource; }

    // (ceil(width), ceil(ascent + descent) + 1) of the typeset formula, whatever width is offered;
    // for the source, its line's size plus the same point.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    // Where the formula's baseline lies, from the top of the view.
    qreal baselineY() const;
    int scrollOffset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int overflow() const;
    // The source laid out on one line for the current appearance; null while the formula parses.
    QTextDocument* sourceDocument() const;

    const MarkdownContext& m_context;
    QString m_latex;
    int m_offset = 0;
    bool m_showsSource = false;
    mutable std::unique_ptr<QTextDocument> m_source;
    mutable bool m_sourceDark = false;
};

}  // namespace vontel::markdown

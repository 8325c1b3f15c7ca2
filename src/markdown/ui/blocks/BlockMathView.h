#pragma once

#include "markdown/ui/MarkdownContext.h"

#include <QWidget>

namespace vontel::markdown {

// One display formula: typeset by the math engine in the display style, in the paragraph text
// colour at 17 points, at the leading edge of the row. The row is as tall as the formula plus one
// point, with the formula centred in it; a formula wider than the column scrolls sideways with the
// wheel, without a bar. A formula that does not parse draws nothing and keeps a row of one point.
// Main thread only.
class BlockMathView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kPointSize = 17;

    BlockMathView(const MarkdownContext& context, QWidget* parent);

    // Updates the formula on the existing view; the point size stays the one it was made with.
    void setLatex(const QString& latex);
    const QString& latex() const { return m_latex; }

    // (ceil(width), ceil(ascent + descent) + 1) of the typeset formula, whatever width is offered.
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

    const MarkdownContext& m_context;
    QString m_latex;
    int m_offset = 0;
};

}  // namespace vontel::markdown

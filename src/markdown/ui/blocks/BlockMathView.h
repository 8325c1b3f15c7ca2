#pragma once

#include "markdown/ui/MarkdownContext.h"

#include <QWidget>

#include <memory>
#include <optional>

class QTextDocument;

namespace vontel::markdown {

// One display formula: typeset by the math engine in the display style, in the paragraph text
// colour at 17 points, at the leading edge of the row. The row is as tall as the formula plus one
// point, with the formula centred in it; a formula wider than the column scrolls sideways with the
// wheel, without a bar. A formula that does not parse shows its source instead, as the model wrote
// it with its delimiters, in the inline code style, keeping its line breaks and wrapping at the
// column's width, so all of it shows. Main thread only.
class BlockMathView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kPointSize = 17;

    BlockMathView(const MarkdownContext& context, QWidget* parent);
    ~BlockMathView() override;

    // Updates the formula on the existing view: what is typeset, and what shows when it cannot be.
    // The point size stays the one the view was made with.
    void setFormula(const QString& latex, const QString& source);
    const QString& latex() const { return m_latex; }
    // The source as shown, its line breaks made line feeds.
    QString shownSource() const;

    // Whether the formula is shown as its source, because it does not parse.
    bool showsSource() const { return m_showsSource; }

    // (ceil(width), ceil(ascent + descent) + 1) of the typeset formula, whatever width is offered;
    // for the source, its unwrapped size plus the same point.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The source's height wraps with the width; a typeset formula's does not.
    bool hasHeightForWidth() const override { return m_showsSource; }
    int heightForWidth(int width) const override;
    // Where the formula's baseline lies, from the top of the view.
    qreal baselineY() const;
    int scrollOffset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int overflow() const;
    // The source for the current appearance, laid out at `width` (unwrapped without one); null
    // while the formula parses.
    QTextDocument* sourceDocument(std::optional<int> width = std::nullopt) const;

    const MarkdownContext& m_context;
    QString m_latex;
    QString m_sourceText;
    int m_offset = 0;
    bool m_showsSource = false;
    mutable std::unique_ptr<QTextDocument> m_source;
    mutable bool m_sourceDark = false;
};

}  // namespace vontel::markdown

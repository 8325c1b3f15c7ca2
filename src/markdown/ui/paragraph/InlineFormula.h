#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/TextAttachment.h"
#include "markdown/ui/FormulaTypesetter.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace vontel::markdown {

// One inline formula of a paragraph: its payload read, and its box placed so that the formula's
// own baseline sits on the baseline of the line and its ascent and descent become the line's
// where they are larger than the text's.
struct InlineFormula {
    // The size of a formula whose payload cannot be read.
    static constexpr qreal kDefaultFontSize = 17;

    QString latex;
    qreal fontSize = kDefaultFontSize;
    QColor color;

    // An unreadable payload is an empty formula at the default size and colour; one unreadable
    // colour gives the default colour in both appearances.
    static InlineFormula decode(const TextAttachment& attachment, bool dark);

    // The text with every formula that does not parse replaced by its source (with delimiters) in
    // the inline code style, so that nothing the model wrote is lost; the same text when all parse.
    static AttributedString showingSources(const AttributedString& text, const MarkdownRenderConfig& config);

    // Qt's text layout gives a middle-aligned inline object the ascent (height + q) / 2 and the
    // descent (height - q) / 2, with q half the x-height of the object's font. The box is made
    // tall enough to hold the formula around its baseline, and the font is chosen so that q comes
    // as close to ascent - descent as whole pixels of x-height allow: the line then grows by the
    // formula's ascent and descent, give or take a pixel. (A formula deeper than tall gets room
    // on both sides.)
    struct Placement {
        qreal width = 0;
        qreal height = 0;
        // The object's font, which only places it.
        QFont alignmentFont;
    };
    static Placement place(const FormulaMetrics& metrics);
};

}  // namespace vontel::markdown

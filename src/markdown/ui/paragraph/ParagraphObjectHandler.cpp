/*
 * Answers the two questions Qt's text layout asks about an inline object: how large it is, and how
 * to paint it. The position Qt passes is looked up in the view's contents to find the attachment,
 * while measured widths and trailing marks come from the character format that ParagraphDocument
 * wrote. Layout reserves the object's width plus that of its marks, and drawing fills the same
 * space in the same order, so the two methods must agree on these widths.
 */
#include "markdown/ui/paragraph/ParagraphObjectHandler.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/ui/FormulaTypesetter.h"
#include "markdown/ui/paragraph/InlineFormula.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "platform/Appearance.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace vontel::markdown {

// A citation's size comes from the attachment, a formula's from the measurement stored in its
// format. The marks add to the width only; they are drawn on the text's baseline. A position
// without an attachment takes no space.
QSizeF ParagraphObjectHandler::intrinsicSize(QTextDocument*, int position, const QTextFormat& format) {
    const TextAttachment* attachment = m_view->attachmentAt(position);
    if (attachment == nullptr)
        return {};
    const qreal marks = format.doubleProperty(ParagraphDocument::kTrailingWidthProperty);
    if (format.objectType() == ParagraphDocument::kCitationObject) {
        const QSizeF pill = static_cast<const InlineCitationAttachment*>(attachment)->size();
        return {pill.width() + marks, pill.height()};
    }
    return {format.doubleProperty(ParagraphDocument::kFormulaWidthProperty) + marks,
            format.doubleProperty(ParagraphDocument::kFormulaHeightProperty)};
}

namespace {

// Qt draws an inline object centred on its line, not where its layout placed it: the formula is
// drawn on the line's baseline itself, which the layout made room for.
qreal baselineOfLine(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    const QTextLayout* layout = block.layout();
    if (layout == nullptr)
        return 0;
    // The line is found by an offset within the block, and its top is relative to the layout: a
    // layout at 0, a line at 24 and an ascent of 18 give a baseline at 42.
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    return line.isValid() ? layout->position().y() + line.y() + line.ascent() : 0;
}

// The baseline point is a copy that moves right by each entry's stored advance, the same numbers
// that were added up for the reserved width.
void drawTrailingMarks(QPainter& painter, const QTextFormat& format, QPointF baseline) {
    for (const ParagraphDocument::TrailingMark& mark : ParagraphDocument::trailingMarks(format)) {
        painter.setFont(mark.font);
        painter.setPen(mark.color);
        painter.drawText(baseline, mark.text);
        baseline.rx() += mark.advance;
    }
}

}  // namespace

void ParagraphObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                                        const QTextFormat& format) {
    const TextAttachment* attachment = m_view->attachmentAt(position);
    if (attachment == nullptr)
        return;
    // A fade reaches the object through the painter, which the paragraph draws fading words with.
    if (format.objectType() == ParagraphDocument::kCitationObject) {
        const auto* citation = static_cast<const InlineCitationAttachment*>(attachment);
        // The image is asked for at the pixel density of what is being painted on, which may be
        // the window or the view's fade layer, so that it is not scaled up on a dense screen.
        const QImage image = citation->image(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        if (image.isNull())
            return;
        const QSizeF pill = citation->size();
        painter->save();
        // `rect` also spans the marks, so the image is drawn at the pill's own size; stretching it
        // over `rect` would widen it.
        painter->drawImage(QRectF(rect.topLeft(), pill), image);
        drawTrailingMarks(*painter, format, QPointF(rect.left() + pill.width(), baselineOfLine(*document, position)));
        painter->restore();
        return;
    }
    const InlineFormula formula = InlineFormula::decode(*attachment, platform::AppearanceValue::isDark());
    // Fading through the painter keeps the formula's colour, and with it the typesetter's cache entry.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF baseline(rect.left(), baselineOfLine(*document, position));
    FormulaTypesetter::shared()->draw(*painter, baseline, formula.latex, formula.fontSize, formula.color);
    drawTrailingMarks(*painter, format, baseline + QPointF(format.doubleProperty(ParagraphDocument::kFormulaWidthProperty), 0));
    painter->restore();
}

}  // namespace vontel::markdown

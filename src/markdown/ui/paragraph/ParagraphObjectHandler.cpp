#include "markdown/ui/paragraph/ParagraphObjectHandler.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/inline/LatexAttachmentData.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/ui/FormulaTypesetter.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "markdown/utilities/ColorHex.h"
#include "platform/Appearance.h"

#include <QPainter>

#include <cmath>

namespace vontel::markdown {

namespace {

// The size of an inline formula when its payload cannot be read.
constexpr qreal kDefaultFormulaFontSize = 17;

struct Formula {
    QString latex;
    qreal fontSize = kDefaultFormulaFontSize;
    QColor color;
};

Formula decode(const TextAttachment& attachment) {
    const AppAppearance appearance =
        platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
    const QColor fallback = ColorTokens::foregroundPrimary750().resolved(appearance);
    const std::optional<LatexAttachmentData> data = LatexAttachmentData::fromJson(attachment.contents());
    if (!data)
        return {QString(), kDefaultFormulaFontSize, fallback};
    // One unreadable colour gives the default colour in both appearances.
    const std::optional<QColor> light = colorFromHex(data->lightTextColor);
    const std::optional<QColor> dark = colorFromHex(data->darkTextColor);
    QColor color = fallback;
    if (light && dark)
        color = appearance == AppAppearance::dark ? *dark : *light;
    return {data->latex, data->fontSize, color};
}

}  // namespace

QSizeF ParagraphObjectHandler::intrinsicSize(QTextDocument*, int position, const QTextFormat& format) {
    const TextAttachment* attachment = m_view->attachmentAt(position);
    if (attachment == nullptr)
        return {};
    if (format.objectType() == ParagraphDocument::kCitationObject) {
        const auto* citation = static_cast<const InlineCitationAttachment*>(attachment);
        return citation->size();
    }
    const Formula formula = decode(*attachment);
    const QSizeF size = FormulaTypesetter::shared()->size(formula.latex, formula.fontSize);
    return {std::ceil(size.width()), std::ceil(size.height()) + 1};
}

void ParagraphObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int position,
                                        const QTextFormat& format) {
    const TextAttachment* attachment = m_view->attachmentAt(position);
    if (attachment == nullptr)
        return;
    const qreal alpha = m_view->fadeAlphaAt(position);
    if (format.objectType() == ParagraphDocument::kCitationObject) {
        const auto* citation = static_cast<const InlineCitationAttachment*>(attachment);
        const QImage image = citation->image(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        if (image.isNull())
            return;
        painter->save();
        painter->setOpacity(painter->opacity() * alpha);
        painter->drawImage(rect, image);
        painter->restore();
        return;
    }
    Formula formula = decode(*attachment);
    formula.color.setAlphaF(formula.color.alphaF() * alpha);
    FormulaTypesetter::shared()->draw(*painter, rect, formula.latex, formula.fontSize, formula.color);
}

}  // namespace vontel::markdown

/*
 * Prepares formulas that stand within a line of text. decode() reads source, size and colour from
 * an attachment, showingSources() swaps formulas that do not parse for their source as code, and
 * place() works out the box and the alignment font that put a formula on the text's baseline.
 * place() relies on alignmentFontFor(), which searches for a font by its x-height and keeps each
 * one it finds.
 */
#include "markdown/ui/paragraph/InlineFormula.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/inline/InlineConversion.h"
#include "markdown/inline/LatexAttachmentData.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/utilities/ColorHex.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

constexpr int kLargestAlignmentPixelSize = 1024;

struct AlignmentFont {
    QFont font;
    // The x-height the font really has, which can be below the one asked for; place() has to
    // calculate with this one.
    qreal xHeight = 0;
};

QFont alignmentFontOfPixelSize(int pixelSize) {
    QFont font = Typography::systemFont(17, QFont::Normal);
    font.setPixelSize(pixelSize);
    return font;
}

// The font whose x-height comes closest to `wanted` from below; x-heights are whole pixels and
// grow with the size, so a search over pixel sizes finds it. Main thread only, like the views.
const AlignmentFont& alignmentFontFor(qreal wanted) {
    static QHash<int, AlignmentFont> cache;
    // Fractions share an entry: 17.2 and 17.6 both look up 17, and a negative value looks up 0.
    const int key = std::max(0, int(std::floor(wanted)));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    int low = 1;
    int high = kLargestAlignmentPixelSize;
    while (low < high) {
        // Rounded up so that the range shrinks: from low 1 and high 2 it tries 2, while trying 1
        // could leave low where it is and loop forever.
        const int middle = (low + high + 1) / 2;
        if (QFontMetricsF(alignmentFontOfPixelSize(middle)).xHeight() <= key)
            low = middle;
        else
            high = middle - 1;
    }
    // If no size fits, low is still 1 and the smallest font is used.
    const QFont font = alignmentFontOfPixelSize(low);
    return *cache.insert(key, {font, QFontMetricsF(font).xHeight()});
}

}  // namespace

InlineFormula InlineFormula::decode(const TextAttachment& attachment, bool dark) {
    const QColor fallback = ColorTokens::foregroundPrimary750().resolved(dark ? AppAppearance::dark : AppAppearance::light);
    const std::optional<LatexAttachmentData> data = LatexAttachmentData::fromJson(attachment.contents());
    if (!data)
        return {QString(), kDefaultFontSize, fallback};
    const std::optional<QColor> light = colorFromHex(data->lightTextColor);
    const std::optional<QColor> darkColor = colorFromHex(data->darkTextColor);
    QColor color = fallback;
    // One readable colour is not enough; unless both are there, the fallback stays.
    if (light && darkColor)
        color = dark ? *darkColor : *light;
    return {data->latex, data->fontSize, color};
}

AttributedString InlineFormula::showingSources(const AttributedString& text, const MarkdownRenderConfig& config) {
    const QList<AttributedString::Run>& runs = text.runs();
    // One entry per run, at the run's index; it stays empty for a run that is kept as it is.
    std::vector<std::optional<QString>> failed(runs.size());
    bool anyFailed = false;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const TextAttachment* attachment = runs[i].attributes().attachment.get();
        if (attachment == nullptr || dynamic_cast<const InlineCitationAttachment*>(attachment) != nullptr)
            continue;
        const std::optional<LatexAttachmentData> data = LatexAttachmentData::fromJson(attachment->contents());
        if (data && FormulaTypesetter::shared()->parseError(data->latex)) {
            failed[i] = data->written();
            anyFailed = true;
        }
    }
    if (!anyFailed)
        return text;
    AttributedString shown;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const AttributedString::Run& run = runs[i];
        if (!failed[i]) {
            shown.append(text.string().mid(run.start, run.length), run.attributes());
            continue;
        }
        // One attachment character per formula; equal neighbours would share a run.
        for (qsizetype n = 0; n < run.length; ++n)
            InlineConversion::appendCodeSpan(shown, FormulaTypesetter::inlineSource(*failed[i]), {}, config);
    }
    return shown;
}

InlineFormula::Placement InlineFormula::place(const FormulaMetrics& metrics) {
    Placement placement;
    placement.width = std::ceil(metrics.width);
    // The centre of the object lies q = x-height / 2 above the baseline, its top (height + q) / 2
    // above and its bottom (height - q) / 2 below.
    const AlignmentFont& font = alignmentFontFor(2 * (metrics.ascent - metrics.descent));
    const qreal q = font.xHeight / 2;
    placement.alignmentFont = font.font;
    // With ascent 14, descent 4 and an x-height of 20, q is 10 and the height max(18, 18) = 18,
    // which gives 14 above the baseline and 4 below. With an x-height of 19 the height is 18.5:
    // still 14 above, and 4.5 below.
    placement.height = std::max(2 * metrics.ascent - q, 2 * metrics.descent + q);
    return placement;
}

}  // namespace vontel::markdown

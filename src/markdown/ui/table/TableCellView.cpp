#include "markdown/ui/table/TableCellView.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/style/Typography.h"
#include "markdown/transition/FadeInTextView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

// Measured without a width limit, a paragraph keeps its text on one line.
constexpr qreal kUnlimitedWidth = 1e6;
// The text size whose descender lowers citation pills that share a cell with other content.
constexpr int kCitationLoweringFontSize = 17;

// The text of a cell with attachments, ready to show: runs without a colour take the cell's colour,
// and citation pills among other content are lowered by the descender of a 17-point text.
AttributedString prepared(const AttributedString& text, const Color& textColor) {
    AttributedString copy = text;
    copy.modifyAttributes(0, copy.length(), [&](TextAttributes& attributes) {
        if (!attributes.foregroundColor)
            attributes.foregroundColor = textColor;
    });
    bool hasCitation = false;
    bool hasOther = false;
    QList<AttributedString::Run> citations;
    for (const AttributedString::Run& run : copy.runs()) {
        if (run.length == 0)
            continue;
        const auto* citation = dynamic_cast<const InlineCitationAttachment*>(run.attributes().attachment.get());
        if (citation != nullptr && citation->citationData()) {
            hasCitation = true;
            citations.append(run);
        } else {
            hasOther = true;
        }
    }
    if (hasCitation && hasOther) {
        // The descender is negative in the platform's terms: below the baseline.
        const qreal descender = -QFontMetricsF(Typography::systemFont(kCitationLoweringFontSize, QFont::Normal)).descent();
        for (const AttributedString::Run& run : citations)
            copy.modifyAttributes(run.start, run.length, [descender](TextAttributes& attributes) {
                attributes.baselineOffset = descender;
            });
    }
    return copy;
}

}  // namespace

TableCellView::TableCellView(const MarkdownContext& context, Kind kind, bool header, QWidget* parent)
    : QWidget(parent), m_context(context), m_kind(kind), m_header(header) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (kind == Kind::text) {
        m_text = new FadeInTextView(context, this);
        m_text->setFadesIn(context.animatesText());
    } else {
        m_paragraph = new ParagraphView(&context, this);
    }
}

TableCellView::Kind TableCellView::kindOf(const AttributedString& text) {
    for (const AttributedString::Run& run : text.runs()) {
        if (run.attributes().attachment)
            return Kind::containsAttachment;
    }
    return Kind::text;
}

void TableCellView::setContents(const AttributedString& text) {
    const MarkdownTableTextStyle& style = m_context.config.tableStyle;
    const Color& color = m_header ? style.headerTextColor : style.regularTextColor;
    m_contents = text;
    if (m_text != nullptr) {
        m_text->setText(text, color);
    } else {
        m_paragraph->setContents(prepared(text, color), std::nullopt);
    }
    setAccessibleName(ParagraphView::spokenText(text));
    updateGeometry();
    placeContent();
}

QSizeF TableCellView::contentIdealSize() const {
    if (m_text != nullptr)
        return m_text->idealSize();
    // Cached per width: the table asks for the same few widths many times while it measures columns.
    return m_paragraph->sizeThatFits(kUnlimitedWidth).value_or(QSizeF());
}

qreal TableCellView::contentHeight(qreal width) const {
    if (m_text != nullptr)
        return m_text->sizeAt(width).height();
    return m_paragraph->sizeThatFits(width).value_or(QSizeF()).height();
}

qreal TableCellView::contentWidthFor(qreal cellWidth) const {
    return std::max(0.0, std::min(contentIdealSize().width(), cellWidth - 2 * kInset - kSpacerMinLength));
}

QSize TableCellView::sizeHint() const {
    const QSizeF ideal = contentIdealSize();
    return {int(std::ceil(ideal.width() + kSpacerMinLength + 2 * kInset)), int(std::ceil(ideal.height() + 2 * kInset))};
}

int TableCellView::heightForWidth(int width) const {
    return int(std::ceil(contentHeight(contentWidthFor(width)) + 2 * kInset));
}

std::optional<qreal> TableCellView::firstBaseline(int width) const {
    if (m_contents.isEmpty())
        return std::nullopt;
    const qreal contentWidth = contentWidthFor(width);
    if (m_text != nullptr)
        return kInset + m_text->firstBaseline(contentWidth);
    return kInset + m_paragraph->firstLine(contentWidth).baseline.value_or(0);
}

void TableCellView::setBaselineShift(int shift) {
    if (shift == m_baselineShift)
        return;
    m_baselineShift = shift;
    placeContent();
}

void TableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

void TableCellView::placeContent() {
    // Not placed by the table yet: its first geometry places the content, which laid out at the
    // default size now would only be laid out again.
    if (!testAttribute(Qt::WA_Resized))
        return;
    QWidget* content = m_text != nullptr ? static_cast<QWidget*>(m_text) : m_paragraph;
    const qreal width = contentWidthFor(this->width());
    const qreal height = contentHeight(width);
    content->setGeometry(int(kInset), int(kInset) + m_baselineShift, int(std::ceil(width)), int(std::ceil(height)));
}

}  // namespace vontel::markdown

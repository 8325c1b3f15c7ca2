/*
 * Lays out and paints one padded run of text through QTextLayout. Both measuring and painting
 * start from the unwrapped layout and go to a wrapped one only when the space is too narrow for
 * it. The two share cached layouts, so painting at a width just measured builds nothing new.
 */
#include "widgets/corrections/TextRun.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>


namespace vontel::widgets {

namespace {

constexpr qreal kUnlimitedWidth = 1e7;

} // namespace

TextRun::TextRun(QString text, Style style) : m_text(std::move(text)), m_style(std::move(style)) {}

// Defined here because the header only forward-declares QTextLayout, and destroying or moving its
// unique_ptr needs the complete type.
TextRun::~TextRun() = default;
TextRun::TextRun(TextRun&&) noexcept = default;
TextRun& TextRun::operator=(TextRun&&) noexcept = default;

TextRun::Laid TextRun::lay(std::optional<qreal> contentWidth) const {
    QString shown = m_text;
    // QTextLayout breaks lines at the line separator, not at a line feed.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    Laid result{std::make_unique<QTextLayout>(shown, m_style.font), QSizeF()};
    QTextOption option;
    option.setWrapMode(contentWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    result.layout->setTextOption(option);
    result.layout->setCacheEnabled(true);
    result.layout->beginLayout();
    qreal y = 0;
    qreal width = 0;
    for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
        // A line is laid out only once it has a width; unwrapped it gets room for anything.
        line.setLineWidth(contentWidth.value_or(kUnlimitedWidth));
        // Spacing goes before each line but the first: three 16-high lines with spacing 2 start at
        // 0, 18 and 36, and end at 52.
        if (line.lineNumber() > 0)
            y += m_style.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.horizontalAdvance());
    }
    result.layout->endLayout();
    result.size = QSizeF(contentWidth ? std::min(width, *contentWidth) : width, y);
    return result;
}

const TextRun::Laid& TextRun::laidOut(std::optional<qreal> contentWidth) const {
    if (!contentWidth) {
        if (!m_ideal)
            m_ideal = lay(std::nullopt);
        return *m_ideal;
    }
    // One wrapped layout is kept, so asking for another width replaces it and changes what an
    // earlier wrapped reference shows.
    if (!m_wrapped || m_wrappedWidth != *contentWidth) {
        m_wrapped = lay(contentWidth);
        m_wrappedWidth = *contentWidth;
    }
    return *m_wrapped;
}

QSizeF TextRun::size(std::optional<qreal> width) const {
    const qreal horizontal = m_style.padding.left() + m_style.padding.right();
    const qreal vertical = m_style.padding.top() + m_style.padding.bottom();
    QSizeF content = laidOut(std::nullopt).size;
    // A wrapped run takes the full offered width, not its longest line's: with 4 of padding each
    // side, an ideal 120 offered 100 wraps at 92 and reports 100. The floor of 1 can make the
    // result wider than the offer.
    if (width && content.width() + horizontal > *width) {
        const qreal contentWidth = std::max<qreal>(*width - horizontal, 1);
        content = QSizeF(contentWidth, laidOut(contentWidth).size.height());
    }
    return {content.width() + horizontal, content.height() + vertical};
}

void TextRun::paint(QPainter& painter, const QRectF& rect, const std::optional<Color>& fill) const {
    if (fill) {
        QPainterPath shape;
        shape.addRoundedRect(rect, m_style.cornerRadius, m_style.cornerRadius);
        painter.fillPath(shape, fill->resolved());
    }
    const qreal contentWidth = rect.width() - m_style.padding.left() - m_style.padding.right();
    // This reference outlives the second call below, since the ideal layout has its own slot.
    const Laid& ideal = laidOut(std::nullopt);
    // Only a real shortfall means it was offered less than its ideal width.
    const Laid& shown = ideal.size.width() > contentWidth + 0.01 ? laidOut(std::max<qreal>(contentWidth, 1)) : ideal;
    painter.setPen(m_style.foreground.resolved());
    shown.layout->draw(&painter, QPointF(rect.left() + m_style.padding.left(), rect.top() + m_style.padding.top()));
}

} // namespace vontel::widgets

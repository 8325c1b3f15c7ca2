/*
 * Wraps, measures and paints text through one routine, layOut(), so that the height promised to
 * the parent's layout, the painted lines and the focus outline agree for the same width. Each
 * caller builds a fresh QTextLayout, and nothing is cached between them. The outline is worked out
 * on resize, the rest on demand.
 */
#include "panel/content/SpacedText.h"

#include "kit/style/FocusRingOverlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vontel::panel {

namespace {
// What the text asks for before it knows its width.
constexpr int kPreferredWidth = 360;
constexpr int kMinimumWidth = 40;
// Room beside the words inside a focus ring.
constexpr qreal kRingPadding = 4;

QString withLineSeparators(QString text) {
    // The pair goes first: replaced one by one, "\r\n" would give two separators and an empty line
    // between the words.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}
} // namespace

SpacedText::SpacedText(const QString& text, const QFont& font, widgets::Color color, qreal opacity, qreal lineSpacing,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_shownText(withLineSeparators(text)), m_color(std::move(color)), m_opacity(opacity), m_lineSpacing(lineSpacing) {
    setFont(font);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void SpacedText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

qreal SpacedText::layOut(QTextLayout& layout, qreal width) const {
    layout.setText(m_shownText);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Keeps the line width positive when the widget has no width yet.
        line.setLineWidth(std::max<qreal>(1, width));
        if (y > 0)
            y += m_lineSpacing + leading;
        const qreal x = (m_alignment & Qt::AlignHCenter) ? std::max<qreal>(0, (width - line.naturalTextWidth()) / 2) : 0;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

int SpacedText::heightForWidth(int width) const {
    QTextLayout layout;
    // Rounded up, since rounding 52.3 down to 52 would cut into the last line.
    return int(std::ceil(layOut(layout, width)));
}

QSize SpacedText::sizeHint() const { return {kPreferredWidth, heightForWidth(kPreferredWidth)}; }

QSize SpacedText::minimumSizeHint() const {
    return {kMinimumWidth, int(std::ceil(QFontMetricsF(font()).height()))};
}

void SpacedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor color = m_color.resolved();
    // The opacity scales the alpha the colour already has, so a translucent theme colour stays
    // translucent.
    color.setAlphaF(float(color.alphaF() * m_opacity));
    painter.setPen(color);
    QTextLayout layout;
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

void SpacedText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((focusPolicy() & Qt::TabFocus) == 0)
        return;
    // Text that takes the keys is ringed round its words, not round the whole row.
    QTextLayout layout;
    layOut(layout, width());
    QRectF words;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        words |= QRectF(line.position(), QSizeF(line.naturalTextWidth(), line.height()));
    }
    // Text without any visible width gives no rectangle to ring, so the outline stays as it was.
    if (words.isEmpty())
        return;
    // The padding is cut off at the widget's edges: words from 0 to 100 in a widget 102 wide give
    // a ring from 0 to 102.
    words = words.adjusted(-kRingPadding, 0, kRingPadding, 0) & QRectF(rect());
    kit::FocusRingOverlay::setOutline(this, {.radius = kit::FocusRingOverlay::Outline().radius, .bounds = words});
}

} // namespace vontel::panel

/*
 * Shows one formula in a widget, or the parser's message or the LaTeX source when it does not
 * parse. Setters that affect the layout store their value and mark the typeset tree and its
 * placement as stale; the work is done later, when a size is asked for or the widget is resized or
 * painted. The size hint and the placement use the same cached tree, so a formula is typeset once
 * per change. A filled m_shownSource switches both measuring and painting from the formula to its
 * source text.
 */
#include "math/render/MTMathUILabel.h"

#include "math/lib/MTMathListBuilder.h"
#include "math/render/MTFormula.h"
#include "math/render/MTPlatformExtensions.h"
#include "math/render/internal/MTTypesetter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vontel::math {

MTLabel::MTLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText); // parse errors quote the formula, which came from a model
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    // The label is laid over the whole math widget, so a long message wraps at that width.
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

MTMathUILabel::MTMathUILabel(QWidget* parent) : QWidget(parent), m_errorLabel(new MTLabel(this)) {
    // This may be null when the font cannot be loaded; typesetting then yields no display, and
    // setFontSize leaves the font null.
    m_font = MTFontManager::fontManager().defaultFont();
    setBackgroundColor(*this, Qt::transparent);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    m_errorLabel->setPalette(palette);
    m_errorLabel->hide();
}

void MTMathUILabel::setLatex(const QString& latex) {
    m_latex = latex;
    // The results of the previous formula go first, since a leftover source text would be painted
    // in place of the new formula.
    m_error.reset();
    m_shownSource.clear();
    MTParseError error;
    m_mathList = MTMathListBuilder::buildFromString(latex, &error);
    if (!m_mathList) {
        m_error = error;
        m_errorLabel->setText(error.localizedDescription);
        m_errorLabel->setGeometry(rect());
        // Only one of the two is shown: the message in the label when errors go inline, otherwise
        // the source text painted by this widget, with the cause sent to the log.
        m_errorLabel->setHidden(!m_displayErrorInline);
        if (!m_displayErrorInline) {
            m_shownSource = MTFormula::sourceText(latex, currentStyle());
            MTFormula::logParseError(latex, error);
        }
    } else {
        m_errorLabel->hide();
    }
    setNeedsLayout();
}

void MTMathUILabel::setMathList(const MTMathListPtr& mathList) {
    m_mathList = mathList;
    m_error.reset();
    m_shownSource.clear();
    // The LaTeX is written back from the list, so it may be spelled differently from the text the
    // list was parsed from. A null list gives an empty string and nothing to draw.
    m_latex = mathList ? MTMathListBuilder::mathListToString(mathList) : QString();
    setNeedsLayout();
}

void MTMathUILabel::setFont(const MTFontPtr& font) {
    if (!font) {
        mtLogOnce(QStringLiteral("Math label given no font: keeping its own"));
        return;
    }
    m_font = font;
    setNeedsLayout();
}

void MTMathUILabel::setFontSize(double fontSize) {
    m_fontSize = fontSize;
    if (m_font)
        m_font = m_font->copyFontWithSize(fontSize);
    setNeedsLayout();
}

void MTMathUILabel::setTextColor(const QColor& color) {
    if (!color.isValid())
        return;
    m_textColor = color;
    // Colour does not change any measure, so the existing tree is recoloured and repainted without
    // a new layout. A tree made later gets the colour in layoutSubviews.
    if (m_displayList)
        m_displayList->setTextColor(color);
    update();
}

void MTMathUILabel::setContentInsets(const MTEdgeInsets& insets) {
    m_contentInsets = insets;
    setNeedsLayout();
}

void MTMathUILabel::setLabelMode(quint32 mode) {
    m_labelMode = mode;
    setNeedsLayout();
}

void MTMathUILabel::setTextAlignment(quint32 alignment) {
    m_textAlignment = alignment;
    setNeedsLayout();
}

MTLineStyle MTMathUILabel::currentStyle() const {
    // Mode 0 is display style; any other value counts as text style.
    return m_labelMode == 0 ? MTLineStyle::Display : MTLineStyle::Text;
}

// The two flags are separate because a resize needs a new placement but not a new typesetting.
// updateGeometry tells the parent layout that the size hint may have changed, and update schedules
// the paint that does the pending layout.
void MTMathUILabel::setNeedsLayout() {
    m_typesetValid = false;
    m_needsLayout = true;
    updateGeometry();
    update();
}

MTMathListDisplayPtr MTMathUILabel::typesetDisplay() const {
    if (!m_typesetValid) {
        // The typesetter catches its own failures: a broken formula or a missing font gives no display.
        m_typeset = m_mathList && m_font ? MTTypesetter::createLineForMathList(m_mathList, m_font, currentStyle())
                                         : nullptr;
        // Set even when the result is null, so a formula that cannot be typeset is not tried again
        // until setNeedsLayout is called.
        m_typesetValid = true;
    }
    return m_typeset;
}

QFont MTMathUILabel::sourceFont() const { return MTFontManager::textFontForStyle(MTTextStyle::Typewriter, m_fontSize); }

QSizeF MTMathUILabel::sourceSize() const {
    const QFontMetricsF metrics(sourceFont());
    return {metrics.horizontalAdvance(m_shownSource), metrics.height()};
}

// The offered size is ignored, as neither a formula nor its source is wrapped to a width. The
// result is the content plus the insets.
QSizeF MTMathUILabel::sizeThatFits(const QSizeF&) const {
    const MTMathListDisplayPtr display = typesetDisplay();
    const QSizeF source = m_shownSource.isEmpty() ? QSizeF(0, 0) : sourceSize();
    const double width = display ? display->width() : source.width();
    const double height = display ? display->ascent() + display->descent() : source.height();
    return {width + m_contentInsets.left + m_contentInsets.right,
            height + m_contentInsets.top + m_contentInsets.bottom};
}

QSize MTMathUILabel::sizeHint() const {
    const QSizeF size = sizeThatFits(QSizeF());
    // Rounded up so that a fraction of a point is not cut off: a width of 38.2 asks for 39.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

double MTMathUILabel::alignedX(double contentWidth) const {
    const MTEdgeInsets& insets = m_contentInsets;
    switch (m_textAlignment) {
    case 0: return insets.left;
    // Centres in the space between the insets: a width of 100, insets of 10 and 20 and content of
    // 40 give 30 / 2 + 10 = 25. The right-aligned case gives 40 for the same numbers.
    case 1: return (width() - insets.left - insets.right - contentWidth) / 2 + insets.left;
    case 2: return width() - contentWidth - insets.right;
    default: return 0;
    }
}

void MTMathUILabel::layoutSubviews() {
    m_needsLayout = false;
    m_displayList = m_mathList ? typesetDisplay() : nullptr;
    if (m_displayList) {
        m_displayList->setTextColor(m_textColor);
        const MTEdgeInsets& insets = m_contentInsets;
        const double x = alignedX(m_displayList->width());
        // Centred vertically; a formula shorter than half the size is centred as if it were that tall.
        const double content = std::max(m_displayList->ascent() + m_displayList->descent(), m_fontSize / 2);
        // The baseline's height above the bottom edge. With height 50, insets of 5, ascent 12,
        // descent 4 and font size 20, the content is 16 and y is 5 + 12 + 4 = 21.
        const double y = insets.bottom + (height() - insets.top - insets.bottom - content) / 2 + m_displayList->descent();
        m_displayList->setPosition(QPointF(x, y));
    }
    m_errorLabel->setGeometry(rect());
    update();
}

void MTMathUILabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The typeset tree stays valid here, so only its position is computed again.
    layoutSubviews();
}

void MTMathUILabel::paintEvent(QPaintEvent*) {
    if (m_needsLayout)
        layoutSubviews();
    if (!m_shownSource.isEmpty()) {
        // Placed as a formula of the source's size would be.
        const QSizeF size = sourceSize();
        const MTEdgeInsets& insets = m_contentInsets;
        const double x = alignedX(size.width());
        // Measured down from the top edge, unlike the formula's y: height 50, insets of 5 and a
        // text height of 16 give 5 + 12 = 17.
        const double y = insets.top + (height() - insets.top - insets.bottom - size.height()) / 2;
        QPainter painter(this);
        painter.setFont(sourceFont());
        painter.setPen(m_textColor);
        // drawText takes the baseline, so the ascent is added to the top of the text.
        painter.drawText(QPointF(x, y + QFontMetricsF(painter.font()).ascent()), m_shownSource);
        return;
    }
    if (!m_mathList || !m_displayList)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The formula is placed in y-up coordinates from the bottom edge.
    painter.translate(0, height());
    // Parts in the label's colour then draw without touching the pen.
    painter.setPen(m_textColor);
    // Qt does not support exceptions leaving an event handler, so a drawing failure ends here and
    // is logged.
    try {
        m_displayList->draw(painter);
    } catch (const std::exception& e) {
        mtLogOnce(QStringLiteral("Math drawing failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace vontel::math

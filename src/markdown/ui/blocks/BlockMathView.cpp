/*
 * Shows one display formula, either typeset by the shared FormulaTypesetter or, when that reports
 * a parse error, as wrapped source text in a QTextDocument. setFormula makes this choice and
 * stores it in m_showsSource; sizing, baseline, overflow and painting all follow it. The source
 * document is built on first use, cached, and laid out again at the width each caller passes.
 * setFormula and resizeEvent clamp the sideways offset to overflow(), which is 0 for source text.
 */
#include "markdown/ui/blocks/BlockMathView.h"

#include "markdown/inline/InlineConversion.h"
#include "markdown/ui/FormulaTypesetter.h"
#include "markdown/ui/layout/SidewaysWheel.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "platform/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

// A display formula is read as its source, which the view carries as its name.
QAccessibleInterface* formulaAccessible(const QString&, QObject* object) {
    if (auto* view = qobject_cast<BlockMathView*>(object))
        return new QAccessibleWidget(view, QAccessible::Equation);
    // Null tells Qt that this factory does not serve the object, so other widgets keep their usual
    // interfaces.
    return nullptr;
}

} // namespace

BlockMathView::BlockMathView(const MarkdownContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    // A function-local static runs once, so the factory is installed with the first view and not
    // again for later ones.
    static const bool accessibleInstalled = (QAccessible::installFactory(formulaAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A repaint is enough: colours are resolved while painting, and sourceDocument() rebuilds its
    // text when the appearance differs from the cached one.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] { update(); });
}

BlockMathView::~BlockMathView() = default;

void BlockMathView::setFormula(const QString& latex, const QString& source) {
    // Both strings count, since the same formula may arrive with other delimiters, which show in
    // source form.
    if (latex == m_latex && source == m_sourceText)
        return;
    m_latex = latex;
    m_sourceText = source;
    setAccessibleName(latex.trimmed());
    // The cache is checked against the appearance only, so the old text must go before sizeHint()
    // or a repaint asks for the document.
    m_source.reset();
    m_showsSource = FormulaTypesetter::shared()->parseError(latex).has_value();
    if (m_showsSource) {
        // Lifts the fixed height an earlier typeset formula may have left, so that the wrapped
        // source can grow.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(sizeHint().height());
    }
    // Keeps the reader's place while the formula changes: an offset of 120 with a new overflow of
    // 40 becomes 40.
    m_offset = std::clamp(m_offset, 0, overflow());
    updateGeometry();
    update();
}

QString BlockMathView::shownSource() const {
    QString shown = m_sourceText;
    // Pairs go first; replacing lone carriage returns first would turn each pair into two line
    // breaks.
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QTextDocument* BlockMathView::sourceDocument(std::optional<int> width) const {
    if (!m_showsSource)
        return nullptr;
    const bool dark = platform::AppearanceValue::isDark();
    // The view keeps ownership, and all callers share this one document. Its width is therefore
    // set on every call, and -1 turns wrapping off.
    if (m_source && m_sourceDark == dark) {
        m_source->setTextWidth(width ? qreal(*width) : -1);
        return m_source.get();
    }
    const AppAppearance appearance = dark ? AppAppearance::dark : AppAppearance::light;
    AttributedString source;
    InlineConversion::appendCodeSpan(source, shownSource(), {}, m_context.config);
    m_source = std::make_unique<QTextDocument>();
    // Without Qt's default margin the document's size is that of its text, and painting starts at
    // the view's corner.
    m_source->setDocumentMargin(0);
    QTextOption option = m_source->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_source->setDefaultTextOption(option);
    const MarkdownTextStyle& paragraph = m_context.config.paragraphStyle;
    ParagraphDocument::fill(*m_source, source, std::nullopt, appearance,
                            {paragraph.textFonts.normal, paragraph.textColor.resolved(appearance)});
    m_sourceDark = dark;
    m_source->setTextWidth(width ? qreal(*width) : -1);
    return m_source.get();
}

int BlockMathView::heightForWidth(int width) const {
    // Rounds up and adds the row's extra point: a source 40.2 high gives 42.
    if (QTextDocument* source = sourceDocument(width))
        return int(std::ceil(source->documentLayout()->documentSize().height())) + 1;
    return sizeHint().height();
}

QSize BlockMathView::minimumSizeHint() const {
    // No minimum width, so the column may be narrower than a formula, which then scrolls.
    return {0, m_showsSource ? heightForWidth(width()) : sizeHint().height()};
}

QSize BlockMathView::sizeHint() const {
    if (QTextDocument* source = sourceDocument()) {
        const QSizeF size = source->documentLayout()->documentSize();
        return {int(std::ceil(size.width())), int(std::ceil(size.height())) + 1};
    }
    const FormulaMetrics metrics = FormulaTypesetter::shared()->measure(m_latex, kPointSize);
    return {int(std::ceil(metrics.width)), int(std::ceil(metrics.height())) + 1};
}

qreal BlockMathView::baselineY() const {
    if (QTextDocument* source = sourceDocument(width())) {
        // Line positions are relative to their block, so the block's own position is added.
        // Without a laid-out line the baseline is 0.
        const QTextLayout* layout = source->firstBlock().layout();
        const QTextLine line = layout != nullptr && layout->lineCount() > 0 ? layout->lineAt(0) : QTextLine();
        return line.isValid() ? layout->position().y() + line.y() + line.ascent() : 0;
    }
    // Centred as the math label centres a formula: its box, at least half the font size tall, in
    // the middle of the view.
    const FormulaMetrics metrics = FormulaTypesetter::shared()->measure(m_latex, kPointSize);
    const qreal box = std::max(metrics.height(), kPointSize / 2);
    // With ascent 16 and descent 7.4 the view is 25 high and the box 23.4, which leaves 0.8 below
    // it; the baseline lies at 25 - (0.8 + 7.4) = 16.8.
    return height() - ((height() - box) / 2 + metrics.descent);
}

int BlockMathView::overflow() const {
    // The source wraps; only a typeset formula runs past the column.
    return m_showsSource ? 0 : std::max(0, sizeHint().width() - width());
}

void BlockMathView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppAppearance appearance = platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
    if (QTextDocument* source = sourceDocument(width())) {
        source->drawContents(&painter);
        return;
    }
    const QColor color = m_context.config.paragraphStyle.textColor.resolved(appearance);
    // The negative offset moves the formula left, bringing its hidden right end into view.
    FormulaTypesetter::shared()->draw(painter, QPointF(-m_offset, baselineY()), m_latex, kPointSize, color);
}

void BlockMathView::wheelEvent(QWheelEvent* event) {
    const std::optional<int> offset = sidewaysOffset(*event, m_offset, overflow());
    if (!offset) {
        // An ignored wheel event goes on to the parent widget, so scrolling the surroundings still
        // works over a formula.
        event->ignore();
        return;
    }
    m_offset = *offset;
    update();
}

void BlockMathView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A wider view has less to scroll: with overflow 180 and offset 150, growing by 100 leaves 80,
    // so no gap opens at the right.
    m_offset = std::clamp(m_offset, 0, overflow());
}

}  // namespace vontel::markdown

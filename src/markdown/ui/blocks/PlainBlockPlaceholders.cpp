#include "markdown/ui/blocks/PlainBlockPlaceholders.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/ui/FormulaTypesetter.h"
#include "markdown/ui/layout/StackLayout.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "platform/Appearance.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

constexpr int kCodePointSize = 14;

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

}  // namespace

PlainTextBlockPlaceholder::PlainTextBlockPlaceholder(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_text(new ParagraphView(&context, this)) {
    auto* layout = new StackLayout(this);
    layout->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    layout->addWidget(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlainTextBlockPlaceholder::setText(const QString& text) {
    TextAttributes attributes;
    attributes.font = Typography::monospacedSystemFont(kCodePointSize, QFont::Normal);
    attributes.foregroundColor = m_context.config.paragraphStyle.textColor;
    m_text->setParagraphContents(AttributedString(text, attributes), std::nullopt, false);
}

qreal PlainTextBlockPlaceholder::firstLineCenter() const {
    return kVerticalPadding + m_text->firstLineCenter();
}

void PlainTextBlockPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorTokens::tableBackgroundHeader().resolved(currentAppearance()));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void PlainCodeBlockPlaceholder::setBlock(const MarkdownRenderable::CodeBlock& block) {
    setText(block.code.endsWith(QLatin1Char('\n')) ? block.code.chopped(1) : block.code);
}

void PlainTablePlaceholder::setBlock(const MarkdownRenderable::Table& table) {
    setText(table.rawMarkdown.trimmed());
}

PlainFormulaBlockPlaceholder::PlainFormulaBlockPlaceholder(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSizeF PlainFormulaBlockPlaceholder::formulaSize() const {
    return FormulaTypesetter::shared()->size(m_latex, kPointSize);
}

void PlainFormulaBlockPlaceholder::setLatex(const QString& latex) {
    if (latex == m_latex)
        return;
    m_latex = latex;
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize PlainFormulaBlockPlaceholder::sizeHint() const {
    const QSizeF size = formulaSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height())) + 1};
}

void PlainFormulaBlockPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = formulaSize();
    const QColor color = m_context.config.paragraphStyle.textColor.resolved(currentAppearance());
    FormulaTypesetter::shared()->draw(painter, QRectF(QPointF(-m_offset, 0), size), m_latex, kPointSize, color);
}

void PlainFormulaBlockPlaceholder::wheelEvent(QWheelEvent* event) {
    const int overflow = std::max(0, int(std::ceil(formulaSize().width())) - width());
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : ((event->modifiers() & Qt::ShiftModifier) ? delta.y() : 0);
    if (overflow == 0 || step == 0) {
        event->ignore();
        return;
    }
    m_offset = std::clamp(m_offset - step / 4, 0, overflow);
    update();
}

void PlainFormulaBlockPlaceholder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_offset = std::clamp(m_offset, 0, std::max(0, int(std::ceil(formulaSize().width())) - width()));
}

}  // namespace vontel::markdown

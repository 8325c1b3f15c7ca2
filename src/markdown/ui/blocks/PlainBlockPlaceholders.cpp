#include "markdown/ui/blocks/PlainBlockPlaceholders.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/ui/layout/StackLayout.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "platform/Appearance.h"

#include <QPainter>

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

}  // namespace vontel::markdown

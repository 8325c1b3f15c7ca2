#include "markdown/ui/code/CodeBlockView.h"

#include "core/Localization.h"
#include "icons/VaskIcon.h"
#include "icons/VaskIconPainter.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/ui/code/CodeTextArea.h"
#include "markdown/ui/code/HighlightTaskManager.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

constexpr int kLabelGap = 8;  // between the language label and the copy control
constexpr qreal kCopyRingRadius = 3;

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

QFont makeHeaderFont() {
    QFont font = Typography::smallTextFonts().normal;
    font.setLetterSpacing(QFont::AbsoluteSpacing, Typography::smallTextFonts().preferredLetterSpacing.value_or(0));
    return font;
}

qreal headerLineHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal natural = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    return std::max(natural, Typography::smallTextFonts().preferredLineHeight.value_or(natural));
}

}  // namespace

CodeCopyButton::CodeCopyButton(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
    setFont(makeHeaderFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("codeCopy"));
    // The block is dark in both appearances: the ring around Copy is the one that shows on dark.
    kit::FocusRingOverlay::setOutline(this, {.radius = kCopyRingRadius, .onDark = true});
}

void CodeCopyButton::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize CodeCopyButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(headerLineHeight(font())))};
}

void CodeCopyButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    painter.drawText(QPointF(0, metrics.ascent()), text());
    if (m_keyboardFocus) {
        painter.setPen(QPen(m_color, 1, Qt::DotLine));
        painter.drawLine(QPointF(0, metrics.ascent() + 2.5), QPointF(width(), metrics.ascent() + 2.5));
    }
}

void CodeCopyButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void CodeCopyButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

CodeBlockView::CodeBlockView(const MarkdownContext& context, QWidget* parent, SyntaxHighlighter* highlighter)
    : QWidget(parent),
      m_context(context),
      m_copyButton(new CodeCopyButton(QColor(), this)),
      m_codeArea(new CodeTextArea(context, this)),
      m_taskManager(new HighlightTaskManager(highlighter ? *highlighter : HighlightJsEngine::shared(), this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_copyButton->setColor(foregroundColor());
    showCopyLabel();
    connect(m_copyButton, &QAbstractButton::clicked, this, &CodeBlockView::copyCode);

    m_copiedReset.setSingleShot(true);
    m_copiedReset.setInterval(kCopiedDurationMs);
    connect(&m_copiedReset, &QTimer::timeout, this, [this] { setCopied(false); });

    // The label follows the interface language of the moment, also while the block is shown.
    connect(&L10n::shared(), &L10n::changed, this, [this] {
        showCopyLabel();
        placeChildren();
        update();
    });
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] {
        m_copyButton->setColor(foregroundColor());
        updateAttributedString();
        update();
    });
    placeChildren();
}

void CodeBlockView::setBlock(const MarkdownRenderable::CodeBlock& block) {
    setLanguage(block.language.value_or(QString()));
    setCode(block.code.toString());
}

void CodeBlockView::setLanguage(const QString& language) {
    if (language == m_language)
        return;
    m_language = language;
    update();
}

void CodeBlockView::setCode(const QString& code) {
    if (m_hasCode && code == m_code)
        return;
    m_hasCode = true;
    m_code = code;
    m_codeArea->setCode(code);
    placeChildren();
    updateGeometry();
    updateAttributedString();
}

void CodeBlockView::updateAttributedString() {
    const HighlightColors colors = m_context.config.codeBlockConfig.theme.highlightColors(currentAppearance());
    QPointer<CodeBlockView> view(this);
    m_taskManager->enqueueCode(m_code, colors, [view](const HighlightedCode& highlighted) {
        if (view)
            view->m_codeArea->setHighlight(highlighted);
    });
}

void CodeBlockView::copyCode() {
    setCopied(true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Set over what is there: an emptied clipboard is a keeper's to fill, which may get in between.
    clipboard->setText(m_code);
    if (m_onCodeCopied)
        m_onCodeCopied();
}

void CodeBlockView::setCopied(bool copied) {
    if (copied == m_copied)
        return;
    m_copied = copied;
    // The label goes back 3 seconds after the first copy; a second one within them changes nothing.
    if (copied)
        m_copiedReset.start();
    showCopyLabel();
    placeChildren();
    update();
}

void CodeBlockView::showCopyLabel() {
    const QString label = m_copied ? MarkdownStrings::codeCopiedLabel() : MarkdownStrings::codeCopyLabel();
    m_copyButton->setText(label);
    m_copyButton->setAccessibleName(label);
}

QColor CodeBlockView::foregroundColor() const {
    const auto& configured = m_context.config.codeBlockConfig.foregroundColor;
    return (configured ? *configured : ColorTokens::stone350()).resolved(currentAppearance());
}

QFont CodeBlockView::headerFont() const { return makeHeaderFont(); }

int CodeBlockView::headerHeight() const {
    return 2 * kHeaderVerticalPadding + int(std::ceil(headerLineHeight(headerFont())));
}

qreal CodeBlockView::firstLineCenter() const { return headerHeight() * 0.5; }

int CodeBlockView::heightForWidth(int) const { return headerHeight() + m_codeArea->sizeHint().height(); }

QSize CodeBlockView::sizeHint() const {
    const int headerWidth = 2 * kHeaderHorizontalPadding +
                            int(std::ceil(QFontMetricsF(headerFont()).horizontalAdvance(m_language))) + kLabelGap +
                            kCopyIconSize + kCopyIconSpacing + m_copyButton->sizeHint().width();
    return {std::max(headerWidth, m_codeArea->sizeHint().width()), heightForWidth(width())};
}

QSize CodeBlockView::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void CodeBlockView::placeChildren() {
    const QSize button = m_copyButton->sizeHint();
    m_copyButton->setGeometry(width() - kHeaderHorizontalPadding - button.width(), kHeaderVerticalPadding,
                              button.width(), button.height());
    m_codeArea->setGeometry(0, headerHeight(), width(), m_codeArea->sizeHint().height());
    // The code with the keys is ringed as the whole block, outside its rounded card.
    kit::FocusRingOverlay::setOutline(
        m_codeArea, {.radius = kCornerRadius, .bounds = QRectF(QPointF(0, -headerHeight()), QSizeF(size()))});
}

void CodeBlockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void CodeBlockView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppAppearance appearance = currentAppearance();
    if (const auto& background = m_context.config.codeBlockConfig.backgroundColor) {
        // Header and code area share the colour, so the card is one rounded rectangle.
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(card, background->resolved(appearance));
        // A dark card on a dark answer is nearly the same colour: a hairline keeps the block's shape.
        if (appearance == AppAppearance::dark) {
            const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath outline;
            outline.addRoundedRect(inside, kCornerRadius - 0.5, kCornerRadius - 0.5);
            painter.strokePath(outline, QPen(ColorTokens::strokeDefault300().resolved(appearance), 1));
        }
    }

    const QColor foreground = foregroundColor();
    const QFont font = headerFont();
    const QFontMetricsF metrics(font);
    const qreal baseline = kHeaderVerticalPadding + metrics.ascent();

    const QRect button = m_copyButton->geometry();
    const qreal iconLeft = button.left() - kCopyIconSpacing - kCopyIconSize;
    if (auto layers = icons::layers(icons::VaskIcon::copy1, icons::VaskIconWeight::outline)) {
        // The icon stands on the label's baseline, as a template image in the header colour.
        painter.save();
        painter.translate(iconLeft, baseline - kCopyIconSize);
        const double scale = kCopyIconSize / icons::kGridSize;
        icons::VaskIconPainter::paintViewLayers(painter, *layers, scale,
                                                kCopyIconSize / icons::kGridSize * icons::kDefaultStrokeWidth,
                                                foreground);
        painter.restore();
    }

    const qreal labelWidth = std::max(0.0, iconLeft - kLabelGap - kHeaderHorizontalPadding);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QPointF(kHeaderHorizontalPadding, baseline),
                     metrics.elidedText(m_language, Qt::ElideRight, labelWidth));
}

}  // namespace vontel::markdown

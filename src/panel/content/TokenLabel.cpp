#include "panel/content/TokenLabel.h"

#include "platform/Appearance.h"

#include <algorithm>

namespace vontel::panel {

namespace {
constexpr int kWrappingMinimumWidth = 40;
}

TokenLabel::TokenLabel(const QString& text, const QFont& font, widgets::Color color, qreal opacity, QWidget* parent)
    : QLabel(parent), m_color(std::move(color)), m_opacity(opacity) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setAttribute(Qt::WA_TranslucentBackground);
    // Inside a button a label would otherwise take the button's text role, not its own colour.
    setForegroundRole(QPalette::WindowText);
    applyColor();
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, &TokenLabel::applyColor);
}

void TokenLabel::setColor(const widgets::Color& color, qreal opacity) {
    m_color = color;
    m_opacity = opacity;
    applyColor();
}

QColor TokenLabel::textColor() const {
    QColor color = m_color.resolved();
    color.setAlphaF(float(color.alphaF() * m_opacity));
    return color;
}

QSize TokenLabel::minimumSizeHint() const {
    if (!wordWrap())
        return QLabel::minimumSizeHint();
    // Layouts give a wrapping label its height for the width it gets; its minimum is one line.
    const QSize size = QLabel::minimumSizeHint();
    return {std::min(size.width(), kWrappingMinimumWidth), fontMetrics().height()};
}

void TokenLabel::applyColor() {
    QPalette palette = this->palette();
    const QColor color = textColor();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    setPalette(palette);
}

} // namespace vontel::panel

/*
 * Writes the colour into the label's palette as a fixed value, so applyColor has to run again
 * whenever the colour or the appearance changes; setColor and the signal connected in the
 * constructor see to that.
 */
#include "kit/settings/KitLabel.h"

#include "platform/Appearance.h"

namespace vontel::kit {

KitLabel::KitLabel(const QString& text, const QFont& font, AdaptiveColor color, QWidget* parent)
    : QLabel(parent), m_color(color) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColor();
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, &KitLabel::applyColor);
}

void KitLabel::setColor(AdaptiveColor color) {
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void KitLabel::applyColor() {
    // Works on a copy of the present palette, so the other roles keep their colours.
    QPalette p = palette();
    const QColor c = m_color.resolved();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    setPalette(p);
}

} // namespace vontel::kit

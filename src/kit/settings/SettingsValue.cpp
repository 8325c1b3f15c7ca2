/*
 * Keeps the whole value in m_text and hands the label only what fits, so a wider label regains
 * text that a narrower one had cut. The size hint measures the whole value, and elide runs at
 * construction, on a new value and after each resize.
 */
#include "kit/settings/SettingsValue.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/SystemFont.h"
#include "platform/Appearance.h"

#include <QFontMetricsF>

#include <cmath>

namespace vontel::kit {

SettingsValue::SettingsValue(const QString& text, bool monospaced, QWidget* parent)
    : QLabel(parent), m_text(text), m_monospaced(monospaced) {
    setTextFormat(Qt::PlainText);
    setFont(monospaced ? monospacedSystemFont(11) : systemFont(13));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
    applyColor();
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, &SettingsValue::applyColor);
    elide();
}

void SettingsValue::setValue(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize SettingsValue::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounding up and adding a pixel keeps a value from being cut at its own hint: an advance of
    // 120.3 gives 122, and one of 350 is held to 300.
    const int width = std::min(kMaxWidth, int(std::ceil(metrics.horizontalAdvance(m_text))) + 1);
    return {width, int(std::ceil(metrics.height()))};
}

QSize SettingsValue::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SettingsValue::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void SettingsValue::elide() {
    // Before the label is visible its width need not be the one the layout will give it, so the
    // hint stands in.
    const int available = width() > 0 && isVisible() ? width() : sizeHint().width();
    const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideMiddle, available);
    if (shown != text())
        setText(shown);
}

void SettingsValue::applyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, VaskColor::sand11().resolved());
    p.setColor(QPalette::Text, VaskColor::sand11().resolved());
    setPalette(p);
}

} // namespace vontel::kit

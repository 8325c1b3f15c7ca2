/*
 * Fills itself with a colour that it fetches through a callback whenever it paints, so a source
 * that resolves to another colour shows it at the next repaint. A bar width above zero switches
 * painting from the whole rectangle to a rounded bar, and divider() sets up the plain form as a
 * thin rule of fixed height.
 */
#include "panel/content/TokenFill.h"

#include "panel/content/PopupLayout.h"
#include "platform/Appearance.h"

#include <QPainter>

#include <cmath>

namespace vontel::panel {

namespace {
// The platform's separator colour: a hairline of the text colour at low alpha.
const widgets::Color& separator() {
    static const widgets::Color color(QColor(0, 0, 0, 26), QColor(255, 255, 255, 26));
    return color;
}
} // namespace

TokenFill::TokenFill(ColorSource color, qreal opacity, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_opacity(opacity) {
    setAttribute(Qt::WA_TranslucentBackground);
}

TokenFill* TokenFill::divider(QWidget* parent) {
    auto* rule = new TokenFill([] { return separator().resolved(); }, PopupLayout::kDividerOpacity, parent);
    rule->setFixedHeight(int(PopupLayout::kDividerHeight));
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

QColor TokenFill::fill() const {
    QColor color = m_color();
    color.setAlphaF(float(color.alphaF() * m_opacity));
    return color;
}

void TokenFill::setBar(qreal width, qreal cornerRadius) {
    m_barWidth = width;
    m_cornerRadius = cornerRadius;
    // The widget takes whole pixels while the bar keeps its exact width: 2.5 gives a widget 3 wide
    // with a bar of 2.5 in it.
    setFixedWidth(int(std::ceil(width)));
    update();
}

void TokenFill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_barWidth <= 0) {
        painter.fillRect(rect(), fill());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(0, 0, m_barWidth, height()), m_cornerRadius, m_cornerRadius);
}

} // namespace vontel::panel

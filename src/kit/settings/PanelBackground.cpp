/*
 * Fills the widget with one flat colour that fill() works out, and asks for a repaint only when
 * the translucent flag really changes.
 */
#include "kit/settings/PanelBackground.h"

#include "kit/colors/VaskColor.h"

#include <QPainter>

namespace vontel::kit {

PanelBackground::PanelBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelBackground::setTranslucent(bool translucent) {
    if (std::exchange(m_translucent, translucent) != translucent)
        update();
}

QColor PanelBackground::fill(bool translucent) {
    const QColor tint = VaskColor::panelTint().resolved();
    if (translucent)
        return tint;
    const QColor base = VaskColor::sand1().resolved();
    const float a = tint.alphaF();
    // Source-over blending done by hand: a tint channel of 1.0 at alpha 0.8 over a base of 0.5
    // gives 0.8 + 0.1 = 0.9.
    return QColor::fromRgbF(tint.redF() * a + base.redF() * (1 - a), tint.greenF() * a + base.greenF() * (1 - a),
                            tint.blueF() * a + base.blueF() * (1 - a), 1.0f);
}

void PanelBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode writes the tint's alpha as it is instead of blending it over the pixels already
    // there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), fill(m_translucent));
}

} // namespace vontel::kit

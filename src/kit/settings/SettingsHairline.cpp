/*
 * Paints the line along the top of a widget 1 point high, since widget heights are whole numbers;
 * the lower half stays unpainted.
 */
#include "kit/settings/SettingsHairline.h"

#include "kit/colors/VaskColor.h"

#include <QPainter>

namespace vontel::kit {

namespace {

constexpr qreal kThickness = 0.5;

} // namespace

SettingsHairline::SettingsHairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsHairline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Lets the half-point height show as a fainter line on a 1x screen.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width(), kThickness), VaskColor::hairline().resolved());
}

} // namespace vontel::kit

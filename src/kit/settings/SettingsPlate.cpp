#include "kit/settings/SettingsPlate.h"

#include "kit/colors/VaskColor.h"
#include "kit/style/FocusRing.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vontel::kit {

SettingsPlate::SettingsPlate(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_Hover);
    FocusRing::follow(this);
}

void SettingsPlate::setHovered(bool hovered) {
    if (std::exchange(m_hovered, hovered) != hovered)
        update();
}

void SettingsPlate::setPressed(bool pressed) {
    if (std::exchange(m_pressed, pressed) != pressed)
        update();
}

void SettingsPlate::setFocused(bool focused) {
    if (std::exchange(m_focused, focused) != focused)
        update();
}

QPainterPath SettingsPlate::shape(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor SettingsPlate::fill(bool hovered, bool pressed) {
    return (pressed ? VaskColor::sandA5() : hovered ? VaskColor::sandA4() : VaskColor::sandA3()).resolved();
}

void SettingsPlate::paint(QPainter& painter, const QRectF& rect, bool hovered, bool pressed, bool focused) {
    paint(painter, rect, fill(hovered, pressed), focused);
}

void SettingsPlate::paint(QPainter& painter, const QRectF& rect, const QColor& fill, bool focused) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the edge, so inset it by half its width to keep it whole.
    const qreal width = focused ? kFocusRingWidth : kOutlineWidth;
    const QPainterPath path = shape(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    painter.fillPath(path, fill);
    // Focus is the plate that takes the keys: a ring in the theme's accent, which stands out from
    // the plate and the window in both appearances, where a sand8 hairline barely did.
    QPen outline(focused ? VaskColor::accent().resolved() : VaskColor::hairline().resolved(), width);
    outline.setCapStyle(Qt::FlatCap);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.drawPath(path);
    painter.restore();
}

void SettingsPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_hovered, m_pressed, m_focused);
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()), kCornerRadius);
}

SettingsPlate* settingsPlate(QWidget* content, bool hovered, bool focused) {
    auto* plate = new SettingsPlate;
    auto* layout = new QHBoxLayout(plate);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    plate->setHovered(hovered);
    plate->setFocused(focused);
    return plate;
}

} // namespace vontel::kit

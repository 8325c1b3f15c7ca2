/*
 * Moves a number between 0 and 1 with a single reused animation and emits changed() at each new
 * value, from which a view can repaint using the colour helpers below.
 */
#include "kit/settings/EasedValue.h"

#include "platform/Appearance.h"

#include <QColor>
#include <QVariantAnimation>

namespace vontel::kit {

EasedValue::EasedValue(int durationMs, QObject* parent)
    : QObject(parent), m_durationMs(durationMs), m_animation(new QVariantAnimation(this)) {
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toReal();
        emit changed();
    });
}

void EasedValue::setTarget(bool on) {
    const qreal target = on ? 1.0 : 0.0;
    // Compares with the target and not the current value, so repeating a call midway does not
    // restart the easing.
    if (target == m_target)
        return;
    m_target = target;
    // Needed before the jump below too, or a running animation would go on overwriting the value.
    m_animation->stop();
    if (platform::AppearanceValue::reduceMotion()) {
        m_value = target;
        emit changed();
        return;
    }
    // One animation for the value's life, restarted from where the last one stopped.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    // The full duration applies to a partial way as well: turned back at 0.3, the value takes just
    // as long to reach 0.
    m_animation->setDuration(m_durationMs);
    m_animation->start();
}

QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

QColor faded(const QColor& color, qreal t) {
    QColor c = color;
    c.setAlphaF(color.alphaF() * float(t));
    return c;
}

} // namespace vontel::kit

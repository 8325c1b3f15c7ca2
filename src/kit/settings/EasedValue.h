#pragma once

#include <QObject>

class QVariantAnimation;

namespace vontel::kit {

// A number in 0…1 that eases out towards its target (hover and focus looks); it jumps when motion
// is reduced. Main thread.
class EasedValue : public QObject {
    Q_OBJECT
public:
    EasedValue(int durationMs, QObject* parent);

    qreal value() const { return m_value; }
    void setTarget(bool on);

signals:
    void changed();

private:
    int m_durationMs;
    qreal m_value = 0;
    qreal m_target = 0;
    QVariantAnimation* m_animation;
};

// Linear blend of two colours, component by component, alpha included.
QColor mix(const QColor& from, const QColor& to, qreal t);
// The colour with its alpha scaled by t.
QColor faded(const QColor& color, qreal t);

} // namespace vontel::kit

#pragma once

#include "widgets/motion/MotionClock.h"
#include "widgets/motion/SpringValue.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace vontel::panel {

// One number of the panel content's motion (an icon's opacity or turn) moved on a motion clock,
// by a spring or by an ease-out, repainting its widget on every frame while it moves. Frames are
// asked for only while something moves. Main thread.
class AnimatedNumber {
public:
    // The standard ease-out curve.
    static double easeOut(double progress);

    AnimatedNumber(QWidget* owner, double value);
    ~AnimatedNumber();
    AnimatedNumber(const AnimatedNumber&) = delete;
    AnimatedNumber& operator=(const AnimatedNumber&) = delete;

    void setClock(widgets::MotionClock* clock);

    double value() const;
    double target() const { return m_target; }
    bool isMoving() const;

    void jumpTo(double value);
    void easeTo(double target, widgets::MotionClock::Seconds duration);
    void springTo(double target, const widgets::Spring& spring);

private:
    struct Ease {
        double from;
        double startedAt;
        double duration;
    };

    void scheduleFrame();
    void cancelFrame();

    QPointer<QWidget> m_owner;
    widgets::MotionClock* m_clock;
    double m_target;
    std::optional<Ease> m_ease;
    std::optional<widgets::SpringValue> m_spring;
    std::optional<widgets::MotionClock::CallID> m_frame;
};

} // namespace vontel::panel

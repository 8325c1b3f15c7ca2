/*
 * Provides the shared system clock, a timer started at first use and read in seconds, so that only
 * the difference between two readings carries meaning.
 */
#include "markdown/ui/AnimationClock.h"

#include <QElapsedTimer>

namespace vontel::markdown {

namespace {

class SystemAnimationClock final : public AnimationClock {
public:
    SystemAnimationClock() { m_timer.start(); }
    double now() const override { return double(m_timer.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_timer;
};

}  // namespace

const AnimationClock& AnimationClock::system() {
    static const SystemAnimationClock clock;
    return clock;
}

}  // namespace vontel::markdown

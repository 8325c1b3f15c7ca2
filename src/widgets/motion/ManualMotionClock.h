#pragma once

#include "widgets/motion/MotionClock.h"

#include <QPointer>

#include <vector>

namespace vontel::widgets {

// A clock that moves only when told: advance() runs every call that falls due on the way, in time
// order, with now() set to each call's moment. For tests and the gallery. Main thread.
class ManualMotionClock final : public MotionClock {
public:
    double now() const override { return m_now; }
    CallID callAfter(Seconds delay, QObject* context, std::function<void()> call) override;
    void cancel(CallID id) override;

    void advance(Seconds duration);
    // Calls waiting to run whose context still exists.
    int pendingCalls() const;

private:
    struct Pending {
        double due;
        CallID id;
        QPointer<QObject> context;
        std::function<void()> call;
    };

    double m_now = 0;
    CallID m_lastID = 0;
    std::vector<Pending> m_pending;
};

} // namespace vontel::widgets

/*
 * Backs the shared system clock with Qt timers, kept in a table by call id so that cancel() can
 * find them. An id stays in the table until its timer fires, is cancelled or dies with its
 * context. now() counts from the clock's creation, on the first use of system().
 */
#include "widgets/motion/MotionClock.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace vontel::widgets {

namespace {

// Each call is a single-shot timer owned by its context, so a widget's pending calls die with it.
class SystemMotionClock final : public MotionClock {
public:
    SystemMotionClock() { m_elapsed.start(); }

    double now() const override { return double(m_elapsed.nsecsElapsed()) / 1e9; }

    CallID callAfter(Seconds delay, QObject* context, std::function<void()> call) override {
        const CallID id = ++m_lastID;
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, call = std::move(call)] {
            m_timers.remove(id);
            // Deletion waits for the event loop, since the timer is still emitting the signal that
            // runs this.
            timer->deleteLater();
            call();
        });
        QObject::connect(timer, &QObject::destroyed, [this, id] { m_timers.remove(id); });
        m_timers.insert(id, timer);
        // Rounded to whole milliseconds, so a frame of 1/60 s waits 17 ms.
        timer->start(std::chrono::milliseconds(std::max<long long>(0, std::llround(delay.count() * 1000))));
        return id;
    }

    void cancel(CallID id) override {
        if (QPointer<QTimer> timer = m_timers.take(id))
            delete timer;
    }

private:
    QElapsedTimer m_elapsed;
    CallID m_lastID = 0;
    QHash<CallID, QPointer<QTimer>> m_timers;
};

} // namespace

MotionClock& MotionClock::system() {
    static SystemMotionClock clock;
    return clock;
}

} // namespace vontel::widgets

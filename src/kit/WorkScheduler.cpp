/*
 * Runs delayed work either on Qt timers or on a clock moved by hand. Callers go through current(),
 * which picks the replacement when one is set, and get back a handle that shares its cancelled
 * flag with the scheduler.
 */
#include "kit/WorkScheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace vontel::kit {

namespace {

class TimerScheduler : public WorkScheduler {
public:
    std::shared_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay, std::function<void()> work) override {
        auto handle = std::make_shared<ScheduledWork>();
        // Cancelling does not stop the timer: the flag is read when it fires, and the captured
        // work is held until then. With the application as context, nothing runs once that object
        // is gone.
        QTimer::singleShot(delay, QCoreApplication::instance(), [handle, work = std::move(work)] {
            if (!handle->isCancelled())
                work();
        });
        return handle;
    }
};

WorkScheduler*& replacement() {
    static WorkScheduler* scheduler = nullptr;
    return scheduler;
}

} // namespace

WorkScheduler& WorkScheduler::current() {
    static TimerScheduler real;
    return replacement() ? *replacement() : real;
}

void WorkScheduler::setCurrent(WorkScheduler* scheduler) { replacement() = scheduler; }

std::shared_ptr<ScheduledWork> ManualWorkScheduler::schedule(std::chrono::milliseconds delay,
                                                             std::function<void()> work) {
    auto handle = std::make_shared<ScheduledWork>();
    m_entries.push_back({m_now + delay, m_sequence++, handle, std::move(work)});
    return handle;
}

void ManualWorkScheduler::advance(std::chrono::milliseconds by) {
    const auto end = m_now + by;
    for (;;) {
        // The sequence breaks ties, so works due at the same moment run in the order they were
        // scheduled.
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == m_entries.end() || next->due > end)
            break;
        // Taken out of the list before it runs, because the work may call schedule(), and the
        // push_back there can invalidate the iterator.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        // The clock stands at the due time while the work runs. In advance(100), work due at 30
        // that schedules another 50 later sees it run at 80, in the same call.
        m_now = entry.due;
        if (!entry.handle->isCancelled())
            entry.work();
    }
    m_now = end;
}

int ManualWorkScheduler::pendingCount() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry& e) { return !e.handle->isCancelled(); }));
}

} // namespace vontel::kit

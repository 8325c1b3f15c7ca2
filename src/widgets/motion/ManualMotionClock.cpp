/*
 * Keeps waiting calls in an unsorted vector and looks for the earliest afresh on each step of
 * advance(), so calls added or cancelled by a running call take effect within the same advance().
 * Ids count up and settle ties between equal times.
 */
#include "widgets/motion/ManualMotionClock.h"

#include <algorithm>

namespace vontel::widgets {

MotionClock::CallID ManualMotionClock::callAfter(Seconds delay, QObject* context, std::function<void()> call) {
    const CallID id = ++m_lastID;
    // A negative delay counts as zero; even then the call waits for advance() and does not run
    // here.
    m_pending.push_back({m_now + std::max(0.0, delay.count()), id, context, std::move(call)});
    return id;
}

void ManualMotionClock::cancel(CallID id) {
    std::erase_if(m_pending, [id](const Pending& pending) { return pending.id == id; });
}

void ManualMotionClock::advance(Seconds duration) {
    const double end = m_now + std::max(0.0, duration.count());
    for (;;) {
        // Earliest first; calls due at the same moment run in the order they were made.
        auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (next == m_pending.end() || next->due > end)
            break;
        // Taken out of the list before it runs, because the call may itself use callAfter() or
        // cancel(), which would invalidate the iterator.
        Pending pending = std::move(*next);
        m_pending.erase(next);
        m_now = std::max(m_now, pending.due);
        if (pending.context)
            pending.call();
    }
    m_now = end;
}

int ManualMotionClock::pendingCalls() const {
    return int(std::count_if(m_pending.begin(), m_pending.end(),
                             [](const Pending& pending) { return !pending.context.isNull(); }));
}

} // namespace vontel::widgets

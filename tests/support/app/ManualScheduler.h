#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace vontel::test {

// A clock the test moves by hand: scheduled work runs when advance() passes its time.
class ManualScheduler {
public:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
        m_pending.push_back({m_now + delay, std::move(fn)});
    }
    // Moves the clock forward and runs what is due, in time order.
    void advance(std::chrono::milliseconds by) {
        m_now += by;
        for (;;) {
            auto due = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->at <= m_now && (due == m_pending.end() || it->at < due->at))
                    due = it;
            }
            if (due == m_pending.end())
                return;
            auto fn = std::move(due->fn);
            m_pending.erase(due);
            fn();
        }
    }
    size_t pendingCount() const { return m_pending.size(); }
    // A Scheduler for AppState::Services.
    auto scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> fn) { schedule(delay, std::move(fn)); };
    }

private:
    struct Pending {
        std::chrono::milliseconds at;
        std::function<void()> fn;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<Pending> m_pending;
};

} // namespace vontel::test

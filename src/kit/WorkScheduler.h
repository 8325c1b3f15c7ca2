#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vontel::kit {

// A one-shot piece of work scheduled for later; cancel() before it runs and it never runs.
class ScheduledWork {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
};

// Runs work on the main thread after a delay: the kit's tooltip and toast delays. Tests and the
// gallery replace the real one (a single-shot timer) with ManualWorkScheduler.
class WorkScheduler {
public:
    virtual ~WorkScheduler() = default;
    virtual std::shared_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // The scheduler the kit uses now.
    static WorkScheduler& current();
    // Replaces it; nullptr brings back the real one. The caller keeps ownership.
    static void setCurrent(WorkScheduler* scheduler);
};

// A scheduler whose time moves only when told to: work whose moment has come runs in order of due
// time inside advance().
class ManualWorkScheduler : public WorkScheduler {
public:
    std::shared_ptr<ScheduledWork> schedule(std::chrono::milliseconds delay, std::function<void()> work) override;
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return m_now; }
    // Scheduled, not yet run and not cancelled.
    int pendingCount() const;

private:
    struct Entry {
        std::chrono::milliseconds due;
        long sequence;
        std::shared_ptr<ScheduledWork> handle;
        std::function<void()> work;
    };
    std::chrono::milliseconds m_now{0};
    long m_sequence = 0;
    std::vector<Entry> m_entries;
};

} // namespace vontel::kit

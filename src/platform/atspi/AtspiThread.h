#pragma once

#include <functional>
#include <future>
#include <thread>
#include <type_traits>

struct _GMainContext;
struct _GMainLoop;

namespace vontel::platform {

// The one thread on which this process talks to libatspi. The library keeps one connection and one
// cache for the whole process and handles the bus in the GLib main context it is given: here that of
// this thread, so that an application slow to answer holds up this thread alone. Started on first use,
// it runs until the process ends.
class AtspiThread {
public:
    static AtspiThread& instance();

    bool isCurrent() const { return std::this_thread::get_id() == m_id; }
    // Runs work on the thread, after the work posted before it.
    void post(std::function<void()> work);
    // Runs work on the thread and waits for its result; at once when called there.
    template <typename Work>
    std::invoke_result_t<Work> call(Work&& work) {
        if (isCurrent())
            return work();
        std::packaged_task<std::invoke_result_t<Work>()> task(std::forward<Work>(work));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

private:
    AtspiThread();

    _GMainContext* m_context;
    _GMainLoop* m_loop;
    std::thread::id m_id;
};

} // namespace vontel::platform

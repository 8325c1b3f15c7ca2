#pragma once

#include <functional>
#include <future>
#include <thread>
#include <type_traits>

struct _GMainContext;

namespace vontel::platform {

// The one thread on which this process runs libatspi. The library keeps one connection and one cache for
// the whole process, and attaches every connection it opens (the accessibility bus, and one to each
// application that offers its own) to GLib's global default context, whatever context it is given. So
// this thread owns that context for the life of the process, from before the library's first call, and
// turns it: every connection is handled here, and an application slow to answer holds up this thread
// alone. The main thread's event loop must then leave GLib alone (QT_NO_GLIB when the application object
// is made); where it turns GLib's default context all the same, this thread runs on a context of its own
// and the library is never used. Started on first use, it runs until the process ends.
class AtspiThread {
public:
    static AtspiThread& instance();

    bool isCurrent() const { return std::this_thread::get_id() == m_id; }
    // Whether libatspi may be used: this thread owns GLib's default context.
    bool ownsDefaultContext() const { return m_ownsDefaultContext; }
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

    // Whether the event loop of the application's main thread turns GLib's default context (Qt's GLib
    // event dispatcher); without an application object yet, whether it will.
    static bool mainLoopTurnsGlib();

private:
    AtspiThread();

    _GMainContext* m_context = nullptr;
    std::thread::id m_id;
    bool m_ownsDefaultContext = false;
};

} // namespace vontel::platform

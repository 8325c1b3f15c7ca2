#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_set>

struct _AtspiAccessible;
struct _GMainContext;
struct _GMainLoop;
struct DBusConnection;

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
    // Runs questions to other applications on the thread, after the work posted before them, once every
    // connection of the library is handled here (see handleConnectionsHere).
    void ask(std::function<void()> questions);
    // Asks on the thread and waits for the answer; at once when called there.
    template <typename Work>
    std::invoke_result_t<Work> call(Work&& work) {
        if (isCurrent())
            return work();
        std::packaged_task<std::invoke_result_t<Work>()> task(std::forward<Work>(work));
        auto result = task.get_future();
        const bool holdsMainLoop = callerHoldsTheMainLoop();
        if (holdsMainLoop)
            holdMainLoop(+1);
        post([this, &task, holdsMainLoop] {
            m_mainLoopHeld = holdsMainLoop;
            keepConnections();
            task();
            m_mainLoopHeld = false;
        });
        struct Release {
            AtspiThread* thread;
            bool held;
            ~Release() {
                if (held)
                    thread->holdMainLoop(-1);
            }
        } release{this, holdsMainLoop};
        return result.get();
    }

    // On the thread, once libatspi is connected: its connections are handled here from now on.
    void handleConnectionsHere();
    // On the thread, before asking accessible: the library may have opened a connection to its
    // application since the questions began.
    void keepConnectionOf(_AtspiAccessible* accessible);

private:
    AtspiThread();
    // Whether the calling thread is the one that turns GLib's global default context, which then
    // stands still while it waits for this thread.
    static bool callerHoldsTheMainLoop();
    // Counts the callers that turn GLib's global default context and wait for this thread.
    void holdMainLoop(int change);
    // On the thread: brings back here the connections libatspi has opened since on GLib's global
    // default context, with that context standing still meanwhile.
    void keepConnections();
    void moveConnectionsHere();

    _GMainContext* m_context;
    _GMainLoop* m_loop;
    std::thread::id m_id;
    bool m_handling = false;
    // While the thread that turns GLib's global default context waits for the work at hand.
    bool m_mainLoopHeld = false;
    // Guards the callers counted by holdMainLoop and the stops of the main loop.
    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    int m_mainLoopWaiters = 0;
    // Connections known to be handled here.
    std::unordered_set<DBusConnection*> m_kept;
};

} // namespace vontel::platform

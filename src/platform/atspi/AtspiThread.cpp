// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "AtspiThread.h"

namespace vontel::platform {

AtspiThread& AtspiThread::instance() {
    // Never destroyed: work may still be running on it while the process exits.
    static AtspiThread* thread = new AtspiThread;
    return *thread;
}

AtspiThread::AtspiThread() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)) {
    std::promise<std::thread::id> started;
    std::thread([this, &started] {
        g_main_context_push_thread_default(m_context);
        started.set_value(std::this_thread::get_id());
        g_main_loop_run(m_loop);
    }).detach();
    m_id = started.get_future().get();
}

void AtspiThread::post(std::function<void()> work) {
    // An idle source of the bus's own priority, dispatched after those attached before it.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, m_context);
    g_source_unref(source);
}

} // namespace vontel::platform

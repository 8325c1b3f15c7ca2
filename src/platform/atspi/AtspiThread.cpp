// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <glib.h>

#include "AtspiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace vontel::platform {

AtspiThread& AtspiThread::instance() {
    // Never destroyed: work may still be running on it while the process exits.
    static AtspiThread* thread = new AtspiThread;
    return *thread;
}

bool AtspiThread::mainLoopTurnsGlib() {
    const QCoreApplication* application = QCoreApplication::instance();
    const QAbstractEventDispatcher* dispatcher = application ? application->thread()->eventDispatcher() : nullptr;
    if (dispatcher)
        return dispatcher->inherits("QEventDispatcherGlib");
    // Qt reads the switch as it makes the main thread's dispatcher.
    return qEnvironmentVariableIsEmpty("QT_NO_GLIB");
}

AtspiThread::AtspiThread() {
    const bool shared = mainLoopTurnsGlib();
    struct Started {
        GMainContext* context;
        std::thread::id id;
        bool owns;
    };
    std::promise<Started> started;
    std::thread([&started, shared] {
        GMainContext* context = g_main_context_default();
        // Held from here on and never given back: no other thread can turn the context, even for a moment.
        const bool owns = !shared && g_main_context_acquire(context);
        if (!owns)
            context = g_main_context_new();
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        started.set_value({context, std::this_thread::get_id(), owns});
        g_main_loop_run(loop);
    }).detach();
    const Started thread = started.get_future().get();
    m_context = thread.context;
    m_id = thread.id;
    m_ownsDefaultContext = thread.owns;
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

// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "AtspiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vontel::platform {

namespace {

// Where the library's connections pass on their way back here: a context no thread ever turns.
GMainContext* parkingContext() {
    static GMainContext* context = g_main_context_new();
    return context;
}

// The main thread, stopped between two of its sources while this thread moves connections away from it.
struct Stop {
    bool stopped = false;
    bool moved = false;
};

} // namespace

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

void AtspiThread::ask(std::function<void()> questions) {
    post([this, questions = std::move(questions)] {
        keepConnections();
        questions();
    });
}

bool AtspiThread::callerHoldsTheMainLoop() {
    const QCoreApplication* application = QCoreApplication::instance();
    return g_main_context_is_owner(g_main_context_default()) ||
           (application && QThread::currentThread() == application->thread());
}

void AtspiThread::handleConnectionsHere() {
    m_handling = true;
    atspi_set_main_context(m_context);
}

void AtspiThread::keepConnectionOf(AtspiAccessible* accessible) {
    if (!m_handling || !accessible || !accessible->parent.app)
        return;
    DBusConnection* connection = accessible->parent.app->bus;
    if (!connection || m_kept.contains(connection))
        return;
    keepConnections();
    // Each connection held, so that its address stays its own; those of applications gone are let go
    // of in time.
    constexpr std::size_t kKeptConnections = 64;
    if (m_kept.size() >= kKeptConnections) {
        for (DBusConnection* kept : m_kept)
            dbus_connection_unref(kept);
        m_kept.clear();
    }
    m_kept.insert(dbus_connection_ref(connection));
}

void AtspiThread::keepConnections() {
    // libatspi talks to an application that offers it (GTK's and Chromium's do) over a connection of
    // its own, which it hands to GLib's global default context whatever context it was given: the main
    // thread's event loop turns that one, and would take the application's answers while this thread
    // waits for them, and handle its events in the library at the same time as this thread. Moving a
    // connection while the main thread handles it breaks it, so the main thread stands still meanwhile:
    // it is waiting for this thread, nobody turns that context, or it is stopped between two sources.
    if (!m_handling)
        return;
    GMainContext* shared = g_main_context_default();
    if (m_mainLoopHeld) {
        moveConnectionsHere();
        return;
    }
    if (g_main_context_acquire(shared)) {
        moveConnectionsHere();
        g_main_context_release(shared);
        return;
    }
    // Shared: either side may be the last to leave it.
    auto* stop = new std::shared_ptr<Stop>(std::make_shared<Stop>());
    const std::shared_ptr<Stop> own = *stop;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            Stop& stop = **static_cast<std::shared_ptr<Stop>*>(data);
            AtspiThread& thread = AtspiThread::instance();
            std::unique_lock lock(thread.m_stopMutex);
            stop.stopped = true;
            thread.m_stopChanged.notify_all();
            thread.m_stopChanged.wait(lock, [&stop] { return stop.moved; });
            return G_SOURCE_REMOVE;
        },
        stop, [](gpointer data) { delete static_cast<std::shared_ptr<Stop>*>(data); });
    g_source_attach(source, shared);
    g_source_unref(source);
    std::unique_lock lock(m_stopMutex);
    // The main thread may instead come to wait for this thread, which stops it as well.
    m_stopChanged.wait(lock, [this, &own] { return own->stopped || m_mainLoopWaiters > 0; });
    moveConnectionsHere();
    own->moved = true;
    m_stopChanged.notify_all();
}

void AtspiThread::holdMainLoop(int change) {
    std::lock_guard lock(m_stopMutex);
    m_mainLoopWaiters += change;
    m_stopChanged.notify_all();
}

void AtspiThread::moveConnectionsHere() {
    // Setting the context again moves every connection the library holds; it does nothing when the
    // context is unchanged, hence the way through another one.
    atspi_set_main_context(parkingContext());
    atspi_set_main_context(m_context);
}

} // namespace vontel::platform

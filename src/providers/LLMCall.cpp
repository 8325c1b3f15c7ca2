/*
 * Passes cancellation from LLMCall, through Owner, to the CallState that the work also holds.
 * Whichever comes second, the cancel or the installing of a handler, runs that handler.
 * postToMainThread() queues a function on the application object.
 */
#include "LLMCall.h"

#include <QCoreApplication>

namespace vontel::providers {

bool CallState::isCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void CallState::cancel() {
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_cancelled = true;
        handler = std::move(m_onCancel);
        m_onCancel = nullptr;
    }
    // Runs after the lock is released, because the handler may call isCancelled() and m_mutex is
    // not recursive.
    if (handler)
        handler();
}

void CallState::setCancelHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            m_onCancel = std::move(handler);
            return;
        }
    }
    if (handler)
        handler();
}

LLMCall::LLMCall(std::shared_ptr<CallState> state)
    : m_owner(state ? std::make_shared<Owner>(std::move(state)) : nullptr) {}

LLMCall::Owner::~Owner() {
    if (state)
        state->cancel();
}

void LLMCall::cancel() {
    if (m_owner)
        m_owner->state->cancel();
}

void postToMainThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so fn is dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace vontel::providers

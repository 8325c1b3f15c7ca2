/*
 * Queues a stream's pieces and its end onto the main thread. Both are posted under one lock, so
 * the end follows the pieces accepted before it. Each posted function holds the shared state,
 * which can thus outlive the PendingStream.
 */
#include "PendingStream.h"

namespace vontel::providers {

PendingStream::PendingStream(StreamHandlers handlers) : m_shared(std::make_shared<Shared>()) {
    m_shared->handlers = std::move(handlers);
}

LLMCall PendingStream::failed(StreamHandlers handlers, const LLMError& error) {
    PendingStream stream(std::move(handlers));
    stream.fail(error);
    return stream.call();
}

void PendingStream::yield(const QString& piece) const {
    {
        // Posting under the lock keeps pieces from several producer threads in one order.
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->ended || m_shared->state->isCancelled())
            return;
        postToMainThread([shared = m_shared, piece] {
            // Checked again here, as the call may be cancelled between posting and running.
            if (shared->state->isCancelled() || !shared->handlers.piece)
                return;
            shared->handlers.piece(piece);
        });
    }
}

void PendingStream::end(const std::optional<LLMError>& error) const {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->ended)
        return;
    m_shared->ended = true;
    postToMainThread([shared = m_shared, error] {
        if (shared->state->isCancelled())
            return;
        auto finished = std::move(shared->handlers.finished);
        // Clearing the stored handlers frees what the piece handler captured before finished runs.
        shared->handlers = {};
        if (finished)
            finished(error);
    });
}

} // namespace vontel::providers

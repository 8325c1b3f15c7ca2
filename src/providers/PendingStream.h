#pragma once

#include "providers/LLMCall.h"
#include "providers/LLMError.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vontel::providers {

// What the consumer of a streamed translation is told, on the main thread: the pieces in arrival
// order, then once the end (no error) or the error. Nothing after the call is cancelled.
struct StreamHandlers {
    std::function<void(const QString& piece)> piece;
    std::function<void(const std::optional<LLMError>& error)> finished;
};

// The working side of a streamed call. yield(), finish() and fail() may be called from any thread;
// the buffer is unbounded, so the producer never waits for the consumer. After the end, or once
// the call is cancelled, further pieces are dropped.
class PendingStream {
public:
    explicit PendingStream(StreamHandlers handlers);

    // A stream that ends at once with the error, yielding nothing.
    static LLMCall failed(StreamHandlers handlers, const LLMError& error);

    // A new caller's handle (made once per call): dropping its last copy cancels the call.
    LLMCall call() const { return LLMCall(m_shared->state); }
    const std::shared_ptr<CallState>& state() const { return m_shared->state; }
    bool isCancelled() const { return m_shared->state->isCancelled(); }

    void yield(const QString& piece) const;
    void finish() const { end(std::nullopt); }
    void fail(const LLMError& error) const { end(error); }

private:
    void end(const std::optional<LLMError>& error) const;

    struct Shared {
        std::shared_ptr<CallState> state = std::make_shared<CallState>();
        std::mutex mutex;
        bool ended = false;
        StreamHandlers handlers;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace vontel::providers

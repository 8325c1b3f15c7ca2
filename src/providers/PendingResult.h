#pragma once

#include "providers/LLMCall.h"
#include "providers/LLMResult.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vontel::providers {

template <typename T>
using ResultHandler = std::function<void(LLMResult<T>)>;

// The working side of a one-result call: a client keeps it (copies share one state) and calls
// deliver() once from any thread; the handler then runs on the main thread unless the call was
// cancelled before that moment. Later deliveries are ignored.
template <typename T>
class PendingResult {
public:
    explicit PendingResult(ResultHandler<T> handler)
        : m_shared(std::make_shared<Shared>(std::move(handler))) {}

    // A new caller's handle (made once per call): dropping its last copy cancels the call.
    LLMCall call() const { return LLMCall(m_shared->state); }
    const std::shared_ptr<CallState>& state() const { return m_shared->state; }
    bool isCancelled() const { return m_shared->state->isCancelled(); }

    void deliver(LLMResult<T> result) const {
        if (m_shared->delivered.exchange(true))
            return;
        postToMainThread([shared = m_shared, result = std::move(result)]() mutable {
            if (shared->state->isCancelled() || !shared->handler)
                return;
            auto handler = std::move(shared->handler);
            shared->handler = nullptr;
            handler(std::move(result));
        });
    }

private:
    struct Shared {
        explicit Shared(ResultHandler<T> h) : handler(std::move(h)) {}
        std::shared_ptr<CallState> state = std::make_shared<CallState>();
        std::atomic<bool> delivered = false;
        ResultHandler<T> handler;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace vontel::providers

#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace vontel::providers {

// What a call's handle and the work behind it share. Thread-safe.
class CallState {
public:
    bool isCancelled() const;
    // Marks the call cancelled and runs the cancel handler once, on the cancelling thread.
    void cancel();
    // The work's way to stop its transfer. Runs at once when the call is already cancelled.
    void setCancelHandler(std::function<void()> handler);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

// The caller's handle on one provider operation. Results arrive on the main thread, exactly once;
// after cancel() (called on the main thread) nothing more arrives. Copies share one handle, and
// the destruction of the last copy cancels the call: a caller that lets go of a request never
// keeps its transfer running or receives its callbacks, so keep the handle while the result matters.
class LLMCall {
public:
    LLMCall() = default;
    explicit LLMCall(std::shared_ptr<CallState> state);

    void cancel();
    bool isCancelled() const { return m_owner && m_owner->state->isCancelled(); }
    bool isValid() const { return m_owner != nullptr; }

private:
    struct Owner {
        explicit Owner(std::shared_ptr<CallState> s) : state(std::move(s)) {}
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
        ~Owner();
        std::shared_ptr<CallState> state;
    };
    std::shared_ptr<Owner> m_owner;
};

// Runs fn on the main thread with the next turn of its event loop, whatever thread posts it.
void postToMainThread(std::function<void()> fn);

} // namespace vontel::providers

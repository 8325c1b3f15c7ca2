#pragma once

#include "markdown/ui/StreamedMarkdownSource.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vontel::markdown::testing {

// A snapshot source like the panel's: every stream keeps only the newest unread snapshot and a
// new stream starts with the latest one. Reads can be held, so that snapshots pile up while the
// reader waits, as they do behind a slow parse.
class FakeMarkdownSource final : public StreamedMarkdownSource {
public:
    std::unique_ptr<MarkdownSnapshotStream> text() override {
        std::lock_guard lock(m_state->mutex);
        auto stream = std::make_unique<Stream>(m_state);
        ++m_state->streamsMade;
        if (!m_state->latest.isEmpty())
            stream->pending = MarkdownSnapshot{m_state->latest};
        m_state->open.push_back(stream.get());
        return stream;
    }

    void send(const QString& snapshot) {
        std::lock_guard lock(m_state->mutex);
        m_state->latest = snapshot;
        for (Stream* stream : m_state->open)
            stream->pending = MarkdownSnapshot{snapshot};
        m_state->changed.notify_all();
    }
    // Ends every open stream, as a source that goes away would.
    void finish() {
        std::lock_guard lock(m_state->mutex);
        for (Stream* stream : m_state->open)
            stream->ended = true;
        m_state->changed.notify_all();
    }
    void holdReads(bool hold) {
        std::lock_guard lock(m_state->mutex);
        m_state->holding = hold;
        m_state->changed.notify_all();
    }
    // Waits (with a generous bound that is no part of any check) until a reader waits in next().
    bool waitForWaitingReader() {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_state->waiting > 0; });
    }
    bool waitForNoOpenStream() {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_state->open.empty(); });
    }
    int streamsMade() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->streamsMade;
    }
    int cancelled() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->cancelled;
    }

private:
    struct Stream;
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QString latest;
        std::vector<Stream*> open;
        bool holding = false;
        int waiting = 0;
        int streamsMade = 0;
        int cancelled = 0;
    };

    struct Stream final : MarkdownSnapshotStream {
        explicit Stream(std::shared_ptr<State> state) : state(std::move(state)) {}
        ~Stream() override {
            std::lock_guard lock(state->mutex);
            std::erase(state->open, this);
            state->changed.notify_all();
        }
        std::optional<MarkdownSnapshot> next() override {
            std::unique_lock lock(state->mutex);
            ++state->waiting;
            state->changed.notify_all();
            state->changed.wait(lock, [this] { return ended || (!state->holding && pending); });
            --state->waiting;
            if (ended)
                return std::nullopt;
            return std::exchange(pending, std::nullopt);
        }
        void cancel() override {
            std::lock_guard lock(state->mutex);
            if (!ended)
                ++state->cancelled;
            ended = true;
            state->changed.notify_all();
        }

        std::shared_ptr<State> state;
        std::optional<MarkdownSnapshot> pending;
        bool ended = false;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace vontel::markdown::testing

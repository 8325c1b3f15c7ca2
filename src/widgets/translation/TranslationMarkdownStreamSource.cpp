/*
 * Hands the latest translation text from one writer to many blocking readers. An update stores the
 * text under the shared state's lock, copies the list of channels and then delivers to each one
 * with that lock released. Each reader owns a stream over its own channel, where next() sleeps
 * until a snapshot or the end arrives. The state and the stream share the channel, while the
 * stream refers to the state weakly, so either side can go first. Locks are taken in the order
 * state, then channel, and never the other way round.
 */
#include "widgets/translation/TranslationMarkdownStreamSource.h"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <vector>

namespace vontel::widgets {

// One reader's buffer of at most one pending snapshot: a newer delivery replaces an unread one,
// and keeps of its unchanged prefix only what also held for the one it replaces, since the reader
// never saw that one.
class TranslationMarkdownStreamSource::Channel {
public:
    void deliver(const QString& text, qsizetype unchangedPrefix) {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return;
            // Say the reader last took 5 characters, an unread snapshot kept those 5, and the new
            // one keeps 9 of that unread text. The reader can rely on 5 only, so the smaller
            // number wins.
            if (m_pending)
                unchangedPrefix = std::min(unchangedPrefix, m_pending->unchangedPrefix);
            m_pending = markdown::MarkdownSnapshot{text, unchangedPrefix};
        }
        // Notified after the lock is released, so the woken reader does not at once block on the
        // mutex again.
        m_ready.notify_one();
    }

    // Blocks until there is a snapshot or the channel has ended. The end is tested first and wins,
    // and the predicate guards against spurious wake-ups and against a delivery made before the
    // wait began.
    std::optional<markdown::MarkdownSnapshot> next() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_ended || m_pending.has_value(); });
        if (m_ended)
            return std::nullopt;
        // Taking the snapshot empties the slot, so the same one is not returned twice and the next
        // delivery keeps its own prefix uncut.
        return std::exchange(m_pending, std::nullopt);
    }

    // True the first time only.
    bool end() {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended)
                return false;
            // Set under the mutex, so a reader cannot check the flag, miss the change and then
            // sleep through the notification.
            m_ended = true;
            m_pending.reset();
        }
        m_ready.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<markdown::MarkdownSnapshot> m_pending;
    bool m_ended = false;
};

struct TranslationMarkdownStreamSource::State {
    mutable std::mutex mutex;
    QString latestSnapshot;
    std::map<std::uint64_t, std::shared_ptr<Channel>> continuations;
    // Counts up and is not reused when a reader leaves, so erasing by id removes that reader
    // alone.
    std::uint64_t nextID = 0;
};

namespace {

using Channel = TranslationMarkdownStreamSource::Channel;
using State = TranslationMarkdownStreamSource::State;

class ReaderStream final : public markdown::MarkdownSnapshotStream {
public:
    ReaderStream(std::shared_ptr<Channel> channel, std::weak_ptr<State> source, std::uint64_t id)
        : m_channel(std::move(channel)), m_source(std::move(source)), m_id(id) {}
    ~ReaderStream() override { cancel(); }

    std::optional<markdown::MarkdownSnapshot> next() override { return m_channel->next(); }

    // Wakes a next() blocked on another thread, then takes the channel off the source's list. A
    // second call, such as the destructor's after an explicit cancel, stops at end(). The
    // channel's lock is already released when the state's is taken, which keeps the lock order
    // that text() uses.
    void cancel() override {
        if (!m_channel->end())
            return;
        if (std::shared_ptr<State> source = m_source.lock()) {
            std::lock_guard lock(source->mutex);
            source->continuations.erase(m_id);
        }
    }

private:
    std::shared_ptr<Channel> m_channel;
    std::weak_ptr<State> m_source;
    std::uint64_t m_id;
};

// The stream of a source that no longer exists: it has ended before it is read.
class EndedStream final : public markdown::MarkdownSnapshotStream {
public:
    std::optional<markdown::MarkdownSnapshot> next() override { return std::nullopt; }
    void cancel() override {}
};

} // namespace

TranslationMarkdownStreamSource::TranslationMarkdownStreamSource() : m_state(std::make_shared<State>()) {}

// Open channels are not ended here: a reader waiting in next() goes on waiting until its stream is
// cancelled.
TranslationMarkdownStreamSource::~TranslationMarkdownStreamSource() = default;

void TranslationMarkdownStreamSource::update(const QString& text, qsizetype unchangedPrefix) {
    std::vector<std::shared_ptr<Channel>> readers;
    {
        std::lock_guard lock(m_state->mutex);
        // Keeps the prefix within both texts: with 5 characters before, 3 now and a claimed 9, it
        // becomes 3. Must run before the stored text is overwritten, since it needs the old
        // length.
        unchangedPrefix =
            std::clamp<qsizetype>(unchangedPrefix, 0, std::min(text.size(), m_state->latestSnapshot.size()));
        m_state->latestSnapshot = text;
        readers.reserve(m_state->continuations.size());
        // The copied pointers keep each channel alive if its reader cancels meanwhile; delivering
        // to an ended channel does nothing.
        for (const auto& [id, channel] : m_state->continuations)
            readers.push_back(channel);
    }
    for (const auto& channel : readers)
        channel->deliver(text, unchangedPrefix);
}

std::unique_ptr<markdown::MarkdownSnapshotStream> TranslationMarkdownStreamSource::text() {
    const std::weak_ptr<State> weak = m_state;
    const std::shared_ptr<State> state = weak.lock();
    if (!state)
        return std::make_unique<EndedStream>();
    auto channel = std::make_shared<Channel>();
    std::uint64_t id = 0;
    {
        // Registration and replay in one critical section: no snapshot current at or after the
        // opening can slip between them.
        std::lock_guard lock(state->mutex);
        id = state->nextID++;
        state->continuations.emplace(id, channel);
        // The prefix is 0 because a new reader has seen nothing yet. An empty text is not
        // replayed, so such a reader waits for the next update.
        if (!state->latestSnapshot.isEmpty())
            channel->deliver(state->latestSnapshot, 0);
    }
    return std::make_unique<ReaderStream>(std::move(channel), weak, id);
}

QString TranslationMarkdownStreamSource::latestSnapshot() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->latestSnapshot;
}

size_t TranslationMarkdownStreamSource::openReaderCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->continuations.size();
}

} // namespace vontel::widgets

#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vontel::markdown {

// One reader's stream of whole-text Markdown snapshots (never deltas). Implementations keep
// only the newest unread snapshot, so a slow reader skips snapshots instead of queueing them.
class MarkdownSnapshotStream {
public:
    virtual ~MarkdownSnapshotStream() = default;

    // Blocks the calling (background) thread until a snapshot is pending; std::nullopt once the
    // stream has ended or was cancelled. Called by one reader thread only.
    virtual std::optional<QString> next() = 0;

    // Ends the stream from any thread: a blocked next() returns std::nullopt at once.
    virtual void cancel() = 0;
};

// A source of Markdown snapshots. text() is called from background threads and makes a new
// stream on every call; whether that stream starts with the latest snapshot is the source's choice.
class StreamedMarkdownSource {
public:
    virtual ~StreamedMarkdownSource() = default;
    virtual std::unique_ptr<MarkdownSnapshotStream> text() = 0;
};

} // namespace vontel::markdown

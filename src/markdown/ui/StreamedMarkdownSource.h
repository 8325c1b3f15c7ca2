#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vontel::markdown {

// A whole-text snapshot, and how many of its leading characters are known to be those of the
// snapshot the same stream returned before it: all of that one where the text only grew, none
// where it was replaced or is the stream's first. It only spares the reader a comparison: a text
// that happens to start with the one before may still say 0.
struct MarkdownSnapshot {
    QString text;
    qsizetype unchangedPrefix = 0;
};

// One reader's stream of whole-text Markdown snapshots (never deltas). Implementations keep
// only the newest unread snapshot, so a slow reader skips snapshots instead of queueing them.
class MarkdownSnapshotStream {
public:
    virtual ~MarkdownSnapshotStream() = default;

    // Blocks the calling (background) thread until a snapshot is pending; std::nullopt once the
    // stream has ended or was cancelled. Called by one reader thread only.
    virtual std::optional<MarkdownSnapshot> next() = 0;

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

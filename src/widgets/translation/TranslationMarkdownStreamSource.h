#pragma once

#include "markdown/ui/StreamedMarkdownSource.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vontel::widgets {

// The bridge between the panel model, which hands over the whole translation so far on the main
// thread, and any number of Markdown views reading snapshots on their parse threads. Each reader
// keeps only the newest unread snapshot, so one that falls behind skips snapshots and never
// queues them; a reader opened after text arrived starts with the current text. The source never
// ends a stream: a reader's stream ends when the reader cancels it or lets it go. Readers hold the
// source weakly. No lock is held while a reader's own code runs.
class TranslationMarkdownStreamSource final : public markdown::StreamedMarkdownSource {
public:
    TranslationMarkdownStreamSource();
    ~TranslationMarkdownStreamSource() override;

    // Stores the text (the empty text too) and delivers it to every open reader. Its first
    // `unchangedPrefix` characters are those of the text before: all of it where the answer only
    // grew, 0 where it was replaced. Main thread.
    void update(const QString& text, qsizetype unchangedPrefix = 0);
    // A new reader's stream; any thread.
    std::unique_ptr<markdown::MarkdownSnapshotStream> text() override;

    QString latestSnapshot() const;
    size_t openReaderCount() const;

    class Channel;
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace vontel::widgets

#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/ui/DocumentRevision.h"
#include "markdown/ui/MarkdownListener.h"
#include "markdown/ui/StreamedMarkdownSource.h"

#include <QObject>

#include <memory>
#include <vector>

namespace vontel::markdown {

// Reads a source's snapshots one after another on a reading thread of its own, turns each into
// blocks (LaTeX pre-processing, parsing, conversion) and publishes the document on the main
// thread. A reader that falls behind skips to the newest snapshot, because the source keeps only
// that one. Lives on the main thread.
class StreamedMarkdownController : public QObject {
    Q_OBJECT

public:
    StreamedMarkdownController(std::shared_ptr<StreamedMarkdownSource> source, const MarkdownRenderConfig& config,
                               std::shared_ptr<MarkdownListener> listener, QObject* parent = nullptr);
    // Cancels the reading and waits for it to stop (at most the end of one parse).
    ~StreamedMarkdownController() override;

    const RenderableDocument& markdownToRender() const { return *m_markdownToRender.document; }
    // The published document with how far it agrees with the one published before it.
    const DocumentRevision& revision() const { return m_markdownToRender; }
    const MarkdownRenderConfig& config() const { return m_config; }
    const std::shared_ptr<MarkdownListener>& listener() const { return m_listener; }

    // Cancels the running reading, if any, and starts a new one on a fresh stream of the source.
    void start();
    // Cancels the running reading; what it has not published yet is dropped.
    void stop();
    bool isRunning() const;
    // Snapshots turned into documents since construction (published or not).
    int parseCount() const;

signals:
    // Every document is published, also one equal to the last.
    void markdownToRenderChanged();

private:
    struct Reading;

    void publish(quint64 generation, DocumentRevision revision);

    const std::shared_ptr<StreamedMarkdownSource> m_source;
    const MarkdownRenderConfig m_config;
    const std::shared_ptr<MarkdownListener> m_listener;
    const MarkdownParserImpl m_parser;
    DocumentRevision m_markdownToRender;
    std::shared_ptr<Reading> m_reading;
    // Readings that were cancelled and may still be finishing a parse.
    std::vector<std::shared_ptr<Reading>> m_retired;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<int>> m_parseCount;
};

}  // namespace vontel::markdown

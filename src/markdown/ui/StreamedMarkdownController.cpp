#include "markdown/ui/StreamedMarkdownController.h"

#include "markdown/block/StreamedConversion.h"

#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace vontel::markdown {

// One reading of the source: its thread, its stream and its cancellation. The thread holds only
// plain values and the source; it reaches the controller through queued calls alone.
struct StreamedMarkdownController::Reading {
    std::mutex mutex;
    bool cancelled = false;
    std::unique_ptr<MarkdownSnapshotStream> stream;
    std::atomic<bool> finished = false;
    std::thread thread;

    void cancel() {
        std::lock_guard lock(mutex);
        cancelled = true;
        if (stream)
            stream->cancel();
    }

    bool isCancelled() {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    void join() {
        if (thread.joinable())
            thread.join();
    }
};

StreamedMarkdownController::StreamedMarkdownController(std::shared_ptr<StreamedMarkdownSource> source,
                                                       const MarkdownRenderConfig& config,
                                                       std::shared_ptr<MarkdownListener> listener, QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_config(config),
      m_listener(std::move(listener)),
      m_markdownToRender(DocumentRevision::standalone(RenderableDocument::empty())),
      m_parseCount(std::make_shared<std::atomic<int>>(0)) {}

StreamedMarkdownController::~StreamedMarkdownController() {
    stop();
    for (const auto& reading : m_retired)
        reading->join();
}

void StreamedMarkdownController::start() {
    stop();
    std::erase_if(m_retired, [](const std::shared_ptr<Reading>& reading) {
        if (!reading->finished)
            return false;
        reading->join();
        return true;
    });

    auto reading = std::make_shared<Reading>();
    const quint64 generation = ++m_generation;
    QPointer<StreamedMarkdownController> self(this);
    reading->thread = std::thread([reading, self, generation, source = m_source, config = m_config,
                                   preprocessor = &m_parser.latexPreprocessor(), count = m_parseCount] {
        std::unique_ptr<MarkdownSnapshotStream> stream = source ? source->text() : nullptr;
        MarkdownSnapshotStream* next = stream.get();
        {
            std::lock_guard lock(reading->mutex);
            if (reading->cancelled && next != nullptr)
                next->cancel();
            reading->stream = std::move(stream);
        }
        // Each document is compared here with the one before it, off the main thread, so that
        // the views skip the blocks the two share.
        std::shared_ptr<const RenderableDocument> basis;
        // The blocks that the answer's end can no longer change are converted once.
        StreamedConversion conversion(*preprocessor, config);
        while (next != nullptr) {
            std::optional<MarkdownSnapshot> snapshot = next->next();
            if (!snapshot || reading->isCancelled())
                break;
            RenderableDocument document = conversion.convert(snapshot->text, snapshot->unchangedPrefix);
            DocumentRevision revision =
                DocumentRevision::after(std::move(basis), std::move(document), conversion.keptBlocks());
            basis = revision.document;
            count->fetch_add(1);
            if (reading->isCancelled())
                break;
            // The controller joins this thread before it goes away, so the pointer is alive here.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, revision = std::move(revision)]() mutable {
                    if (self)
                        self->publish(generation, std::move(revision));
                },
                Qt::QueuedConnection);
        }
        reading->finished = true;
        // Closing the stream unregisters it from the source.
        std::lock_guard lock(reading->mutex);
        reading->stream.reset();
    });
    m_reading = std::move(reading);
}

void StreamedMarkdownController::stop() {
    // A publication already on its way from the cancelled reading is dropped by the generation.
    ++m_generation;
    if (!m_reading)
        return;
    m_reading->cancel();
    m_retired.push_back(std::move(m_reading));
}

bool StreamedMarkdownController::isRunning() const {
    return m_reading && !m_reading->finished;
}

int StreamedMarkdownController::parseCount() const {
    return m_parseCount->load();
}

void StreamedMarkdownController::publish(quint64 generation, DocumentRevision revision) {
    if (generation != m_generation)
        return;
    DocumentRevision previous = std::exchange(m_markdownToRender, std::move(revision));
    emit markdownToRenderChanged();
    // The views have moved on; its basis is now nobody's but ours.
    releaseElsewhere(std::move(previous.basis));
    releaseElsewhere(std::move(previous.document));
}

}  // namespace vontel::markdown

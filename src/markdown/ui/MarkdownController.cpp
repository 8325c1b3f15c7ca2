/*
 * Passes documents, table events and menu events to the listener on pool threads, so the main
 * thread does not wait for its calls. Documents go through a delivery that lasts from onAppear()
 * to cleanup(); its mutex guards the pending document and both flags. Other events bypass the
 * delivery, each as its own pool task, so their order among themselves and against documents is
 * not fixed.
 */
#include "markdown/ui/MarkdownController.h"

#include <QThreadPool>

#include <mutex>

namespace vontel::markdown {

// A newest-only mailbox and the one pool task that empties it. The task ends whenever the mailbox
// is empty and is started again by the next document, so no thread waits between documents.
struct MarkdownController::Delivery : std::enable_shared_from_this<Delivery> {
    explicit Delivery(std::shared_ptr<MarkdownListener> listener) : listener(std::move(listener)) {}

    void post(std::shared_ptr<const RenderableDocument> document) {
        {
            std::lock_guard lock(mutex);
            if (finished)
                return;
            // Replaces a document not yet taken: if B and C arrive while the listener handles A,
            // it gets C next and never sees B.
            pending = std::move(document);
            // The running task will find the new document on its next turn; a second task could
            // call onRender() at the same time.
            if (running)
                return;
            running = true;
        }
        // The task holds a reference, so the delivery and its listener survive cleanup() while a
        // call is in progress.
        QThreadPool::globalInstance()->start([self = shared_from_this()] { self->drain(); });
    }

    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        pending.reset();
    }

    void drain() {
        for (;;) {
            std::shared_ptr<const RenderableDocument> next;
            {
                std::lock_guard lock(mutex);
                // The empty check and the cleared flag share one lock. Otherwise a post between
                // them would see a running task and leave its document with nobody to take it.
                if (finished || !pending) {
                    running = false;
                    return;
                }
                next = std::move(pending);
            }
            // Called without the lock, so a slow listener does not block post() or finish().
            listener->onRender(*next);
        }
    }

    const std::shared_ptr<MarkdownListener> listener;
    std::mutex mutex;
    // Shared with the view that shows it: handing over a long answer copies nothing.
    std::shared_ptr<const RenderableDocument> pending;
    bool running = false;
    bool finished = false;
};

MarkdownController::MarkdownController(std::shared_ptr<MarkdownListener> listener, QObject* parent)
    : QObject(parent), m_listener(std::move(listener)) {}

MarkdownController::~MarkdownController() = default;

void MarkdownController::onAppear(const RenderableDocument& markdown) {
    // Ends any earlier delivery first, so its pending document is not reported after the new one.
    cleanup();
    if (!m_listener)
        return;
    m_delivery = std::make_shared<Delivery>(m_listener);
    m_delivery->post(std::make_shared<const RenderableDocument>(markdown));
}

void MarkdownController::render(const RenderableDocument& markdown) {
    if (m_delivery)
        m_delivery->post(std::make_shared<const RenderableDocument>(markdown));
}

void MarkdownController::render(std::shared_ptr<const RenderableDocument> markdown) {
    // A null document is ignored, since null in the mailbox means empty.
    if (m_delivery && markdown)
        m_delivery->post(std::move(markdown));
}

void MarkdownController::cleanup() {
    if (!m_delivery)
        return;
    m_delivery->finish();
    m_delivery.reset();
}

template <typename Call>
void MarkdownController::forward(Call call) const {
    if (!m_listener)
        return;
    // The task owns a listener reference and copies of the arguments, so it does not depend on the
    // controller still existing.
    QThreadPool::globalInstance()->start([listener = m_listener, call = std::move(call)] { call(*listener); });
}

void MarkdownController::onTableCopyTap(const QString& content) const {
    forward([content](MarkdownListener& listener) { listener.onTableCopyTap(content); });
}

void MarkdownController::onTableDownloadTap(const QString& content) const {
    forward([content](MarkdownListener& listener) { listener.onTableDownloadTap(content); });
}

void MarkdownController::onContextMenuAppear(const QString& id, const QString& selectedContent) const {
    forward([id, selectedContent](MarkdownListener& listener) { listener.onContextMenuAppear(id, selectedContent); });
}

void MarkdownController::onContextMenuTap(const QString& id, const QString& selectedContent) const {
    forward([id, selectedContent](MarkdownListener& listener) { listener.onContextMenuTap(id, selectedContent); });
}

}  // namespace vontel::markdown

#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownListener.h"

#include <QObject>

#include <memory>

namespace vontel::markdown {

// The bridge from the views to an optional host listener: reports the documents a document
// view shows and forwards table and context-menu events. Lives on the main thread; the listener
// is called from the shared thread pool. Without a listener it does nothing at all.
class MarkdownController : public QObject {
    Q_OBJECT

public:
    explicit MarkdownController(std::shared_ptr<MarkdownListener> listener = nullptr, QObject* parent = nullptr);
    ~MarkdownController() override;

    // Starts a delivery that reports this document at once and every fed document after it.
    void onAppear(const RenderableDocument& markdown);
    // Feeds a changed document to the running delivery; dropped when none runs.
    void render(const RenderableDocument& markdown);
    void render(std::shared_ptr<const RenderableDocument> markdown);
    // Ends the delivery; a listener call in progress runs to its end, nothing follows it.
    void cleanup();
    bool isDelivering() const { return m_delivery != nullptr; }

    void onTableCopyTap(const QString& content) const;
    void onTableDownloadTap(const QString& content) const;
    void onContextMenuAppear(const QString& id, const QString& selectedContent) const;
    void onContextMenuTap(const QString& id, const QString& selectedContent) const;

    const std::shared_ptr<MarkdownListener>& listener() const { return m_listener; }

private:
    struct Delivery;
    template <typename Call>
    void forward(Call call) const;

    std::shared_ptr<MarkdownListener> m_listener;
    std::shared_ptr<Delivery> m_delivery;
};

}  // namespace vontel::markdown

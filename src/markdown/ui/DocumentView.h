#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/DocumentRevision.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/MarkdownController.h"

#include <QWidget>

#include <memory>

namespace vontel::markdown {

class BlockView;

// Shows one document through the block dispatcher and owns the context its views share. Tells
// its listener bridge when the document comes on screen, changes and leaves the screen; an
// equal document changes nothing. Main thread only.
class DocumentView : public QWidget {
    Q_OBJECT

public:
    DocumentView(const RenderableDocument& document, const MarkdownRenderConfig& config,
                 std::shared_ptr<MarkdownListener> listener, QWidget* parent = nullptr);
    ~DocumentView() override;

    void setDocument(const RenderableDocument& document);
    // A streamed document: when this view shows its basis, the blocks the two share are taken as
    // they are, so applying it costs what changed rather than the whole answer.
    void setDocument(const DocumentRevision& revision);
    const RenderableDocument& document() const { return *m_document; }
    // A new configuration restyles the blocks on screen.
    void setConfig(const MarkdownRenderConfig& config);

    // What a link click does (checked links only) and the clock fades run on; tests and the
    // gallery hand in their own.
    void setLinkOpenAction(LinkOpenAction action);
    void setAnimationClock(const AnimationClock* clock);

    const MarkdownContext& context() const { return m_context; }
    MarkdownController* controller() const { return m_controller; }
    BlockView* blockView() const { return m_blocks; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply(std::shared_ptr<const RenderableDocument> document, size_t unchangedBlocks);

    MarkdownController* m_controller;
    MarkdownContext m_context;
    // Shared with the reading thread's next basis, never copied on a snapshot.
    std::shared_ptr<const RenderableDocument> m_document;
    BlockView* m_blocks;
};

}  // namespace vontel::markdown

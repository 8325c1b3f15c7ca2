#include "markdown/ui/DocumentView.h"

#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QShowEvent>
#include <utility>

namespace vontel::markdown {

DocumentView::DocumentView(const RenderableDocument& document, const MarkdownRenderConfig& config,
                           std::shared_ptr<MarkdownListener> listener, QWidget* parent)
    : QWidget(parent),
      m_controller(new MarkdownController(std::move(listener), this)),
      m_document(std::make_shared<const RenderableDocument>(document)) {
    m_context.config = config;
    m_context.controller = m_controller;
    m_blocks = new BlockView(m_context, this);
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    auto* layout = new StackLayout(this);
    layout->addWidget(m_blocks);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_blocks->setRenderables(m_document->renderables);
}

DocumentView::~DocumentView() {
    m_controller->cleanup();
}

void DocumentView::setDocument(const RenderableDocument& document) {
    apply(std::make_shared<const RenderableDocument>(document), 0);
}

void DocumentView::setDocument(const DocumentRevision& revision) {
    if (!revision.document)
        return;
    // Only the document on screen vouches for the blocks the revision did not compare.
    const bool onBasis = revision.basis && revision.basis == m_document;
    apply(revision.document, onBasis ? revision.unchangedBlocks : 0);
}

void DocumentView::apply(std::shared_ptr<const RenderableDocument> document, size_t unchangedBlocks) {
    // The block views compare block by block; a second comparison of the whole document cost as
    // much again on every snapshot.
    const bool changed = m_blocks->setRenderables(document->renderables, false, unchangedBlocks);
    // Kept also when equal: the next revision names this one as its basis.
    releaseElsewhere(std::exchange(m_document, std::move(document)));
    if (changed)
        m_controller->render(m_document);
}

void DocumentView::setConfig(const MarkdownRenderConfig& config) {
    if (config == m_context.config)
        return;
    m_context.config = config;
    m_blocks->setRenderables(m_document->renderables, true);
    m_blocks->update();
}

void DocumentView::setLinkOpenAction(LinkOpenAction action) {
    m_context.openUrl = std::move(action);
}

void DocumentView::setAnimationClock(const AnimationClock* clock) {
    m_context.clock = clock != nullptr ? clock : &AnimationClock::system();
}

void DocumentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_controller->onAppear(*m_document);
}

void DocumentView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_controller->cleanup();
}

}  // namespace vontel::markdown

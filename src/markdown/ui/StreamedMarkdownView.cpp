#include "markdown/ui/StreamedMarkdownView.h"

#include "markdown/ui/DocumentView.h"
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QShowEvent>

namespace vontel::markdown {

StreamedMarkdownView::StreamedMarkdownView(std::shared_ptr<StreamedMarkdownSource> source,
                                           const MarkdownRenderConfig& config,
                                           std::shared_ptr<MarkdownListener> listener, QWidget* parent)
    : QWidget(parent),
      m_controller(new StreamedMarkdownController(std::move(source), config, std::move(listener), this)) {
    m_document = new DocumentView(m_controller->markdownToRender(), config, m_controller->listener(), this);
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    auto* layout = new StackLayout(this);
    layout->addWidget(m_document);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_controller, &StreamedMarkdownController::markdownToRenderChanged, this,
            [this] { m_document->setDocument(m_controller->revision()); });
}

StreamedMarkdownView::~StreamedMarkdownView() = default;

void StreamedMarkdownView::setConfig(const MarkdownRenderConfig& config) {
    m_document->setConfig(config);
}

void StreamedMarkdownView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // An answer is on its way: the highlighter loads while it comes, so that its first code block
    // does not wait, and a run without answers never holds the script engine.
    m_highlighter.emplace();
    m_controller->start();
}

void StreamedMarkdownView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        m_controller->stop();
        m_highlighter.reset();
    }
}

}  // namespace vontel::markdown

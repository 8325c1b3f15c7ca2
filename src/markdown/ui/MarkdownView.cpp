#include "markdown/ui/MarkdownView.h"

#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QPointer>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>

namespace vontel::markdown {

MarkdownView::MarkdownView(const QString& text, const MarkdownRenderConfig& config,
                           std::shared_ptr<MarkdownListener> listener, QWidget* parent)
    : QWidget(parent), m_text(text), m_viewConfig(config), m_config(config), m_listener(std::move(listener)) {
    m_document = new DocumentView(RenderableDocument::empty(), m_viewConfig, m_listener, this);
    auto* layout = new StackLayout(this);
    layout->addWidget(m_document);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MarkdownView::~MarkdownView() = default;

void MarkdownView::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    if (isVisible())
        run();
}

void MarkdownView::setConfig(const MarkdownRenderConfig& config) {
    m_viewConfig = config;
    m_document->setConfig(config);
}

void MarkdownView::run() {
    const quint64 generation = ++m_generation;
    ++m_runCount;
    QPointer<MarkdownView> self(this);
    // The parser's core is shared with the run, so the view may go away while it finishes.
    QtConcurrent::run([text = m_text, config = m_config, parser = m_parser] {
        return renderMarkdown(parser.latexPreprocessor(), text, config);
    }).then(this, [self, generation](const RenderableDocument& document) {
        if (self)
            self->publish(generation, document);
    });
}

void MarkdownView::publish(quint64 generation, const RenderableDocument& document) {
    // A run for a text that has since been replaced must not overwrite the newer result.
    if (generation != m_generation)
        return;
    const bool first = !m_renderable;
    m_renderable = document;
    if (first) {
        // The empty document's view gives way to the view of the first result.
        auto* layout = static_cast<StackLayout*>(this->layout());
        DocumentView* next = new DocumentView(document, m_viewConfig, m_listener, this);
        delete m_document;
        m_document = next;
        layout->addWidget(m_document);
        m_document->show();
    } else {
        m_document->setDocument(document);
    }
    emit renderableChanged();
}

void MarkdownView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        run();
}

void MarkdownView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the screen abandons the current run; the last document stays.
    if (!event->spontaneous())
        ++m_generation;
}

}  // namespace vontel::markdown

#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/ui/MarkdownListener.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace vontel::markdown {

class DocumentView;

// The Markdown view for a complete text: parses it off the main thread when the view comes on
// screen and whenever the text changes, and shows the result. A run for an older text that
// finishes after a newer one was started is dropped, so the newest text always wins. Until the
// first run finishes it shows an empty document. Main thread only.
class MarkdownView : public QWidget {
    Q_OBJECT

public:
    MarkdownView(const QString& text, const MarkdownRenderConfig& config,
                 std::shared_ptr<MarkdownListener> listener = nullptr, QWidget* parent = nullptr);
    ~MarkdownView() override;

    // Re-parses when the text differs from the current one.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // Restyles what is shown; the text keeps being converted with the first configuration.
    void setConfig(const MarkdownRenderConfig& config);

    // The last converted document; absent before the first run finished.
    const std::optional<RenderableDocument>& renderable() const { return m_renderable; }
    DocumentView* documentView() const { return m_document; }
    int runCount() const { return m_runCount; }

signals:
    void renderableChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void run();
    void publish(quint64 generation, const RenderableDocument& document);

    QString m_text;
    MarkdownRenderConfig m_viewConfig;
    const MarkdownRenderConfig m_config;
    const std::shared_ptr<MarkdownListener> m_listener;
    const MarkdownParserImpl m_parser;
    std::optional<RenderableDocument> m_renderable;
    DocumentView* m_document;
    quint64 m_generation = 0;
    int m_runCount = 0;
};

}  // namespace vontel::markdown

#pragma once

#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/ui/MarkdownListener.h"
#include "markdown/ui/StreamedMarkdownSource.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace vontel::markdown {

class DocumentView;
class StreamedMarkdownController;

// The Markdown view for text that is still arriving: reads the source's snapshots while it is
// shown (a new reading each time it comes on screen, which catches up with the source's latest
// snapshot) and shows the newest document; blocks already on screen keep their views. The host
// sizes and places it. Main thread only.
class StreamedMarkdownView : public QWidget {
    Q_OBJECT

public:
    StreamedMarkdownView(std::shared_ptr<StreamedMarkdownSource> source, const MarkdownRenderConfig& config,
                         std::shared_ptr<MarkdownListener> listener = nullptr, QWidget* parent = nullptr);
    ~StreamedMarkdownView() override;

    // Restyles what is shown; blocks keep being converted with the first configuration.
    void setConfig(const MarkdownRenderConfig& config);

    StreamedMarkdownController* controller() const { return m_controller; }
    DocumentView* documentView() const { return m_document; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    StreamedMarkdownController* m_controller;
    DocumentView* m_document;
    // While shown: an answer is on its way, and its code blocks are coloured.
    std::optional<HighlightJsEngine::Hold> m_highlighter;
};

}  // namespace vontel::markdown

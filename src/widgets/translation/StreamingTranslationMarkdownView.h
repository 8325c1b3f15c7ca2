#pragma once

#include <QWidget>

#include <memory>

namespace vontel::markdown {
class StreamedMarkdownView;
}

namespace vontel::widgets {

class TranslationMarkdownStreamSource;

// The streamed translation as the panel shows it: the streaming Markdown view over the panel
// model's source in the translation's style, taking the full width it is given, content at the
// leading edge. Main thread.
class StreamingTranslationMarkdownView : public QWidget {
    Q_OBJECT

public:
    StreamingTranslationMarkdownView(std::shared_ptr<TranslationMarkdownStreamSource> source, bool animatesText,
                                     QWidget* parent = nullptr);

    bool animatesText() const { return m_animatesText; }
    // Whether newly arrived words fade in; the style is rebuilt with it.
    void setAnimatesText(bool animatesText);

    markdown::StreamedMarkdownView* markdownView() const { return m_view; }

private:
    bool m_animatesText;
    markdown::StreamedMarkdownView* m_view;
};

} // namespace vontel::widgets

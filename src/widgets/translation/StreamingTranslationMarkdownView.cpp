#include "widgets/translation/StreamingTranslationMarkdownView.h"

#include "markdown/ui/StreamedMarkdownView.h"
#include "markdown/ui/layout/StackLayout.h"
#include "widgets/translation/TranslationMarkdownStreamSource.h"
#include "widgets/translation/TranslationMarkdownStyle.h"

namespace vontel::widgets {

StreamingTranslationMarkdownView::StreamingTranslationMarkdownView(
    std::shared_ptr<TranslationMarkdownStreamSource> source, bool animatesText, QWidget* parent)
    : QWidget(parent),
      m_animatesText(animatesText),
      m_view(new markdown::StreamedMarkdownView(std::move(source), TranslationMarkdownStyle::renderConfig(animatesText),
                                                nullptr, this)) {
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    // A stack, not a box: a box asks the answer for its size hint at every snapshot, and that lays
    // out the answer's changed text once more at a width it is never shown at.
    auto* layout = new markdown::StackLayout(this);
    layout->addWidget(m_view);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StreamingTranslationMarkdownView::setAnimatesText(bool animatesText) {
    if (m_animatesText == animatesText)
        return;
    m_animatesText = animatesText;
    m_view->setConfig(TranslationMarkdownStyle::renderConfig(animatesText));
}

} // namespace vontel::widgets

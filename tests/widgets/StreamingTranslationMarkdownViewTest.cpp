/*
 * Runs a translation view from its text source through to the parsed document held by its markdown
 * controller. The source gets text before the view exists and again while it is shown, and each
 * time the test waits for the controller's change signal before counting the rendered blocks.
 */
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "widgets/translation/StreamingTranslationMarkdownView.h"
#include "widgets/translation/TranslationMarkdownStreamSource.h"
#include "widgets/translation/TranslationMarkdownStyle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::markdown::StreamedMarkdownController;

namespace {

// Only bounds a parse that never comes; the test proceeds as soon as the document is published.
constexpr int kParseWaitMs = 20000;

} // namespace

TEST(StreamingTranslationMarkdownView, ShowsTheSourcesSnapshotsInTheTranslationStyle) {
    auto source = std::make_shared<TranslationMarkdownStreamSource>();
    source->update("# Title\n\nHello **world**");
    StreamingTranslationMarkdownView view(source, false);
    view.resize(440, 300);
    StreamedMarkdownController* controller = view.markdownView()->controller();
    EXPECT_EQ(controller->config(), TranslationMarkdownStyle::renderConfig(false));

    // Connected before show(), so a document published during that call is still counted.
    QSignalSpy published(controller, &StreamedMarkdownController::markdownToRenderChanged);
    view.show();
    // wait() only notices later emissions, hence the count check first.
    ASSERT_TRUE(published.count() > 0 || published.wait(kParseWaitMs)) << "the current text is read on showing";
    EXPECT_EQ(controller->markdownToRender().renderables.size(), 2u);

    // Otherwise the first document's signal would satisfy the next wait.
    published.clear();
    source->update("# Title\n\nHello **world**\n\n- more");
    ASSERT_TRUE(published.count() > 0 || published.wait(kParseWaitMs));
    EXPECT_EQ(controller->markdownToRender().renderables.size(), 3u);

    view.setAnimatesText(true);
    EXPECT_TRUE(view.animatesText());
}

/*
 * Checks how documents and user actions reach a listener, first through the controller alone and
 * then through a whole document view. Delivery happens on the global thread pool, so the tests
 * wait for an expected count and then drain the pool before asserting that nothing more came. A
 * listener that is still busy gets only the newest document afterwards.
 */
#include "RecordingListener.h"
#include "ViewTestSupport.h"

#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownController.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QThreadPool>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Parsing the same text again must give an equal document, since the tests compare what was
// delivered with newly parsed ones.
RenderableDocument text(const char* markdown) {
    return render(QString::fromUtf8(markdown));
}

}  // namespace

// The last two calls have no expectation; they only have to return without a listener to call.
TEST(ListenerBridgeTest, WithoutAListenerNothingIsDelivered) {
    MarkdownController controller;
    controller.onAppear(text("one"));
    EXPECT_FALSE(controller.isDelivering());
    controller.render(text("two"));
    controller.onTableCopyTap(QStringLiteral("| a |"));
}

TEST(ListenerBridgeTest, AppearReportsOnceAndABusyListenerSkipsToTheNewestDocument) {
    auto listener = std::make_shared<RecordingListener>(true);
    MarkdownController controller(listener);
    controller.onAppear(text("first"));
    // The listener must already be holding the first document before more are fed, or the first
    // could itself be replaced by a newer one.
    ASSERT_TRUE(listener->waitForRenders(1));
    controller.render(text("second"));
    // Replaces the second document, which is still waiting, so only the first and third are
    // delivered.
    controller.render(text("third"));
    listener->release();
    ASSERT_TRUE(listener->waitForRenders(2));
    QThreadPool::globalInstance()->waitForDone();
    const std::vector<RenderableDocument> rendered = listener->rendered();
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0], text("first"));
    EXPECT_EQ(rendered[1], text("third"));
}

TEST(ListenerBridgeTest, AfterCleanupFedDocumentsAreDropped) {
    auto listener = std::make_shared<RecordingListener>();
    MarkdownController controller(listener);
    controller.onAppear(text("shown"));
    ASSERT_TRUE(listener->waitForRenders(1));
    controller.cleanup();
    controller.render(text("after"));
    // Draining the pool gives a delivery that should not happen the time to show up in the count.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(listener->rendered().size(), 1u);
}

TEST(ListenerBridgeTest, TableAndMenuEventsAreForwarded) {
    auto listener = std::make_shared<RecordingListener>();
    MarkdownController controller(listener);
    controller.onTableCopyTap(QStringLiteral("| a |"));
    controller.onTableDownloadTap(QStringLiteral("| b |"));
    controller.onContextMenuTap(QStringLiteral("id"), QStringLiteral("text"));
    ASSERT_TRUE(listener->waitForEvents(3));
    QStringList events = listener->events();
    // The three events may arrive in any order, so they are sorted before the comparison.
    events.sort();
    EXPECT_EQ(events, (QStringList{"copy:| a |", "download:| b |", "tap:id:text"}));
}

TEST(ListenerBridgeTest, ADocumentViewReportsWhatItShowsAndOnlyChanges) {
    auto listener = std::make_shared<RecordingListener>();
    DocumentView view(text("one"), viewConfig(), listener);
    view.show();
    ASSERT_TRUE(listener->waitForRenders(1));
    // An equal document is no change, so the second report has to come from the next call.
    view.setDocument(text("one"));
    view.setDocument(text("one two"));
    ASSERT_TRUE(listener->waitForRenders(2));
    view.hide();
    view.show();
    ASSERT_TRUE(listener->waitForRenders(3));
    QThreadPool::globalInstance()->waitForDone();
    const std::vector<RenderableDocument> rendered = listener->rendered();
    ASSERT_EQ(rendered.size(), 3u) << "an equal document reports nothing";
    EXPECT_EQ(rendered[1], text("one two"));
    EXPECT_EQ(rendered[2], text("one two")) << "coming back reports the current document again";
}

TEST(ListenerBridgeTest, ViewsBelowADocumentViewShareItsConfigurationAndController) {
    auto listener = std::make_shared<RecordingListener>();
    TextContextMenu menu;
    menu.menuGroups = {TextContextMenuGroup{std::nullopt, {}, true, {{QStringLiteral("explain"), QStringLiteral("Explain"), {}, {}}}}};
    const MarkdownRenderConfig config = viewConfig().withTextContextMenu(menu);
    DocumentView view(text("- a list item"), config, listener);
    auto* list = view.blockView()->viewAt(0);
    ASSERT_NE(list, nullptr);
    auto* paragraph = list->findChild<ParagraphView*>();
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->context().config, config);
    EXPECT_EQ(paragraph->context().controller, view.controller());

    // The selected text is what both menu events carry.
    paragraph->selectAll();
    // The caller owns the menu. Building it is enough to send the "appear" event, before anything
    // is chosen.
    std::unique_ptr<QMenu> built(paragraph->createContextMenu(nullptr));
    ASSERT_TRUE(listener->waitForEvents(1));
    EXPECT_EQ(listener->events(), QStringList{"appear:explain:a list item"});
    // The custom entry is the third action. Waiting for "appear" first fixes the order, so the tap
    // is the second event.
    built->actions()[2]->trigger();
    ASSERT_TRUE(listener->waitForEvents(2));
    EXPECT_EQ(listener->events()[1], QStringLiteral("tap:explain:a list item"));

    // A paragraph with no document view above it falls back to the default configuration and has
    // no controller.
    ParagraphView outside;
    EXPECT_EQ(outside.context().config, MarkdownRenderConfig::defaultConfig());
    EXPECT_EQ(outside.context().controller, nullptr);
}

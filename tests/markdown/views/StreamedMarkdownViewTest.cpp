/*
 * Drives the two live markdown views from text to widgets. For the streamed view, a fake source
 * hands snapshots to a reader off the GUI thread, the controller publishes the parsed document
 * with markdownToRenderChanged, and the block view updates its widgets; showing and hiding the
 * view starts and cancels that reading. The plain view is given whole texts and must end with the
 * newest one. Results arrive through the event loop, so the tests wait on signals or process
 * events before they look.
 */
#include "FakeMarkdownSource.h"
#include "ViewTestSupport.h"

#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownView.h"
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include "QtPrinters.h"
#include "ScriptHeap.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Generous bounds for work on other threads; no test measures time.
constexpr int kWaitMs = 20000;

// Gives each test its own source and a view that is not yet shown, so a test can send or hold
// snapshots before any reading starts.
class StreamedMarkdownViewTest : public ::testing::Test {
protected:
    StreamedMarkdownViewTest()
        : m_source(std::make_shared<FakeMarkdownSource>()), m_view(m_source, viewConfig()) {
        m_view.resize(500, 400);
    }

    StreamedMarkdownController* controller() { return m_view.controller(); }
    BlockView* blocks() { return m_view.documentView()->blockView(); }

    // Sends a snapshot and waits until its document is on screen.
    ::testing::AssertionResult sendAndWait(const QString& snapshot) {
        // The spy is connected before the snapshot goes out, so the publication cannot slip past
        // it. Its wait() runs the event loop, which lets the result from the other thread reach
        // the view.
        QSignalSpy published(controller(), &StreamedMarkdownController::markdownToRenderChanged);
        m_source->send(snapshot);
        if (!published.wait(kWaitMs))
            return ::testing::AssertionFailure() << "nothing published for " << snapshot.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Must stay declared before m_view: members are initialised in this order and the view's
    // constructor is given the source. Destruction runs in reverse, so the view goes first.
    std::shared_ptr<FakeMarkdownSource> m_source;
    StreamedMarkdownView m_view;
};

}  // namespace

TEST_F(StreamedMarkdownViewTest, SnapshotsOfAGrowingAnswerKeepUnchangedBlocksAndReplaceOnlyWhatChanged) {
    m_view.show();
    ASSERT_TRUE(sendAndWait(QStringLiteral("# Title\n\nThe first paragraph")));
    ASSERT_EQ(blocks()->blockCount(), 2);
    // A QPointer turns null when its widget is deleted, so these checks can tell a kept view from
    // one that was destroyed and replaced.
    QPointer<QWidget> heading = blocks()->viewAt(0);
    QPointer<QWidget> paragraph = blocks()->viewAt(1);

    ASSERT_TRUE(sendAndWait(QStringLiteral("# Title\n\nThe first paragraph grows\n\n- an item")));
    ASSERT_EQ(blocks()->blockCount(), 3);
    EXPECT_EQ(blocks()->viewAt(0), heading.data());
    EXPECT_EQ(blocks()->viewAt(1), paragraph.data()) << "a growing paragraph keeps its view";
    EXPECT_EQ(static_cast<ParagraphView*>(paragraph.data())->paragraphContents().string(),
              QStringLiteral("The first paragraph grows"));
    QPointer<QWidget> list = blocks()->viewAt(2);

    // Going back to a shorter text removes the third block. Its view must be deleted, not just
    // hidden, or the list pointer would stay set.
    ASSERT_TRUE(sendAndWait(QStringLiteral("# Title\n\nThe first paragraph grows")));
    EXPECT_EQ(blocks()->blockCount(), 2);
    EXPECT_TRUE(list.isNull()) << "a vanished block's view goes";
    EXPECT_EQ(blocks()->viewAt(1), paragraph.data());

    ASSERT_TRUE(sendAndWait(QString()));
    EXPECT_EQ(blocks()->blockCount(), 0) << "an empty snapshot empties the view";
    EXPECT_TRUE(controller()->markdownToRender().renderables.empty());
}

TEST_F(StreamedMarkdownViewTest, AReaderThatFallsBehindSkipsToTheNewestSnapshot) {
    // With reads held, the three snapshots pile up behind a reader that is already waiting.
    // Without the wait below, the sends could come before the reader had asked for anything.
    m_source->holdReads(true);
    m_view.show();
    ASSERT_TRUE(m_source->waitForWaitingReader());
    m_source->send(QStringLiteral("one"));
    m_source->send(QStringLiteral("one two"));
    m_source->send(QStringLiteral("one two three"));
    // Nothing can be published while reads are held, so a spy made after the sends still sees the
    // first publication.
    QSignalSpy published(controller(), &StreamedMarkdownController::markdownToRenderChanged);
    m_source->holdReads(false);
    ASSERT_TRUE(published.wait(kWaitMs));
    // One parse for three snapshots shows that the first two were skipped, not parsed and then
    // overwritten.
    EXPECT_EQ(controller()->parseCount(), 1);
    EXPECT_EQ(controller()->markdownToRender(), render(QStringLiteral("one two three")));
}

TEST_F(StreamedMarkdownViewTest, ComingOnScreenCatchesUpAndLeavingStopsTheReading) {
    // Sent before the view is shown, so the document can only come from the stream handing a new
    // reader the latest snapshot.
    m_source->send(QStringLiteral("Already there"));
    QSignalSpy published(controller(), &StreamedMarkdownController::markdownToRenderChanged);
    m_view.show();
    ASSERT_TRUE(published.wait(kWaitMs)) << "the latest snapshot is shown without waiting for the next";
    EXPECT_EQ(controller()->markdownToRender(), render(QStringLiteral("Already there")));

    m_view.hide();
    EXPECT_EQ(m_source->cancelled(), 1);
    // The old stream has to be gone before the next send; otherwise a reader still finishing could
    // pick that snapshot up.
    ASSERT_TRUE(m_source->waitForNoOpenStream());
    m_source->send(QStringLiteral("Sent while hidden"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller()->markdownToRender(), render(QStringLiteral("Already there")));
    EXPECT_EQ(blocks()->blockCount(), 1) << "the last document stays on screen";

    m_view.show();
    ASSERT_TRUE(published.wait(kWaitMs));
    EXPECT_EQ(controller()->markdownToRender(), render(QStringLiteral("Sent while hidden")));
    // One stream for each time the view was shown: hiding cancels the first, and showing again
    // opens a second instead of resuming it.
    EXPECT_EQ(m_source->streamsMade(), 2);
}

// While it is shown an answer is on its way: the highlighter's script engine loads ahead of the
// first code block and stays however long none comes; once the view is hidden (its panel has
// closed) no code is shown, and the engine goes.
TEST_F(StreamedMarkdownViewTest, WhileShownTheHighlighterKeepsItsScriptEngine) {
    // The level before the view is shown is the baseline: any growth over it counts as the engine
    // being loaded, and falling back to it as the engine being gone.
    const long before = vontel::test::scriptHeapResidentKb();
    ASSERT_GE(before, 0);
    const auto loaded = [&] { return vontel::test::scriptHeapResidentKb() > before; };
    m_view.show();
    ASSERT_TRUE(QTest::qWaitFor(loaded, kWaitMs)) << "not loaded ahead of the first code block";
    // Three times the period after which an unused engine is dropped, so one that was not being
    // kept would be gone by now.
    QTest::qWait(int(3 * HighlightJsEngine::kUnusedFor.count()));
    EXPECT_TRUE(loaded());
    m_view.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded(); }, kWaitMs));
}

TEST_F(StreamedMarkdownViewTest, StartingAgainEndsTheFirstReadingAndReadsAFreshStream) {
    m_view.show();
    ASSERT_TRUE(sendAndWait(QStringLiteral("first")));
    QSignalSpy published(controller(), &StreamedMarkdownController::markdownToRenderChanged);
    // Starting while a reading is running cancels it and opens a second stream. No new snapshot is
    // sent, so the publication comes from the fresh stream repeating the latest one.
    controller()->start();
    ASSERT_TRUE(published.wait(kWaitMs));
    EXPECT_EQ(m_source->cancelled(), 1);
    EXPECT_EQ(m_source->streamsMade(), 2);
    EXPECT_EQ(controller()->markdownToRender(), render(QStringLiteral("first")));
}

TEST_F(StreamedMarkdownViewTest, TheEndOfTheStreamLeavesTheLastDocument) {
    m_view.show();
    ASSERT_TRUE(sendAndWait(QStringLiteral("final words")));
    m_source->finish();
    ASSERT_TRUE(m_source->waitForNoOpenStream());
    EXPECT_FALSE(controller()->isRunning());
    EXPECT_EQ(blocks()->blockCount(), 1);
}

TEST_F(StreamedMarkdownViewTest, FormulasArriveRewrittenAsFormulaBlocksAndAttachments) {
    m_view.show();
    ASSERT_TRUE(sendAndWait(QStringLiteral("Inline \\(x^2\\) here.\n\n$$\n\\int_0^1 x\\,dx\n$$\n")));
    const auto& renderables = controller()->markdownToRender().renderables;
    ASSERT_EQ(renderables.size(), 2u);
    const auto* paragraph = renderables[0].as<MarkdownRenderable::Paragraph>();
    ASSERT_NE(paragraph, nullptr);
    // The inline formula takes up one placeholder character in the paragraph's text, while the
    // display formula becomes a block of its own.
    EXPECT_TRUE(paragraph->content.string().contains(TextAttachment::kCharacter));
    ASSERT_NE(renderables[1].as<MarkdownRenderable::Latex>(), nullptr);
}

// Uses no fixture, so that the view can die in the inner scope while the source lives on to report
// whether the reader left its stream.
TEST(StreamedMarkdownViewLifetimeTest, AViewDestroyedWhileItsReaderWaitsStopsCleanly) {
    auto source = std::make_shared<FakeMarkdownSource>();
    {
        StreamedMarkdownView view(source, viewConfig());
        view.show();
        ASSERT_TRUE(source->waitForWaitingReader());
    }
    EXPECT_TRUE(source->waitForNoOpenStream());
}

TEST(MarkdownViewTest, ANewerTextWinsOverAnOlderRunThatFinishesLate) {
    // Four hundred paragraphs with formulas make the first run long enough to be still busy, in
    // all likelihood, when the newer text is set.
    QString slow;
    for (int i = 0; i < 400; ++i)
        slow += QStringLiteral("A long paragraph with **bold** text and \\(x_%1\\).\n\n").arg(i);
    MarkdownView view(slow, viewConfig());
    view.show();
    view.setText(QStringLiteral("The newer text"));
    // Waits for the pool to empty, so the slow run has finished too. The events processed next
    // deliver the results, and the older one must not replace the newer.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.renderable());
    EXPECT_EQ(*view.renderable(), render(QStringLiteral("The newer text")));
    EXPECT_EQ(view.runCount(), 2);

    view.setText(QStringLiteral("The newer text"));
    EXPECT_EQ(view.runCount(), 2) << "the same text starts no run";
}

TEST(MarkdownViewTest, ShowsAnEmptyDocumentUntilTheFirstRunAndThenItsResult) {
    MarkdownView view(QStringLiteral("$$\nE = mc^2\n$$\n"), viewConfig());
    // Kept to compare addresses only; it must not be dereferenced once the first result has
    // arrived.
    DocumentView* before = view.documentView();
    EXPECT_EQ(before->blockView()->blockCount(), 0);
    QSignalSpy changed(&view, &MarkdownView::renderableChanged);
    view.show();
    ASSERT_TRUE(changed.wait(kWaitMs));
    EXPECT_NE(view.documentView(), before) << "the first result comes with a document view of its own";
    ASSERT_EQ(view.documentView()->blockView()->blockCount(), 1);
    EXPECT_NE(view.renderable()->renderables[0].as<MarkdownRenderable::Latex>(), nullptr);
}

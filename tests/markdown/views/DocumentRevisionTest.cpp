/*
 * Checks that a document view updated step by step ends up looking the same as one given the final
 * text at once. Revisions pair a document with its basis and the number of leading blocks they
 * share, and the tests feed them to views directly or let a streamed view take snapshots from a
 * fake source. The outcome is turned into sorted text lines of class, contents and place, which
 * are compared with those of a fresh view. Both sides must be laid out at the same width for that
 * to work. A last test follows on which thread a document is freed once its holders let go.
 */
#include "FakeMarkdownSource.h"
#include "ViewTestSupport.h"

#include "markdown/ui/DocumentRevision.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

constexpr int kWidth = 480;
// Upper bound in milliseconds for a snapshot to be published. The wait ends as soon as the signal
// comes, so a passing run does not spend this time.
constexpr int kWaitMs = 20000;

// Every kind of block, a nested list, CJK text and formulas, so that a stream passes through
// every view's update.
QString mixedAnswer() {
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/answer_4k.md"));
    // An unreadable file gives an empty answer and not just the blocks added below, so a caller
    // can notice that the corpus is missing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The added text opens with a blank line, which keeps its quote from joining a paragraph at
    // the end of the file.
    return QString::fromUtf8(file.readAll()) +
           QStringLiteral("\n\n> A quote\n> > nested in it\n\n---\n\n$$\nx^2\n$$\n\nThe end, with a [link][docs].\n");
}

// Settles pending events, sizes the view to the height it wants at kWidth and settles again. Views
// that are to be compared all go through this, since their descriptions contain exact positions
// and sizes.
void layOut(QWidget& view) {
    for (int round = 0; round < 16; ++round)
        QApplication::sendPostedEvents();
    view.resize(kWidth, view.heightForWidth(kWidth));
    QApplication::sendPostedEvents();
}

// What a reader sees: every view that shows, where it stands and the text of each paragraph,
// in reading order. Two views that show the same document at one width describe alike.
std::vector<std::string> describe(QWidget& root) {
    std::vector<std::pair<QRect, std::string>> shown;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // Asks whether the widget would show if root did, so hidden widgets left over from updates
        // do not count as a difference.
        if (!widget->isVisibleTo(&root))
            continue;
        // Mapped to root, because a widget's own position is relative to its parent and would
        // depend on how the blocks are grouped.
        const QRect place(widget->mapTo(&root, QPoint(0, 0)), widget->size());
        std::string line = widget->metaObject()->className();
        if (const auto* paragraph = qobject_cast<ParagraphView*>(widget))
            line += " \"" + paragraph->paragraphContents().string().toStdString() + '"';
        line += " @" + std::to_string(place.x()) + ',' + std::to_string(place.y()) + ' ' +
                std::to_string(place.width()) + 'x' + std::to_string(place.height());
        shown.emplace_back(place, line);
    }
    // Stacks nested in one another start at the same place: the whole line orders them, not the
    // order the views were made in.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        // Orders by top, then left, then the full line. Two widgets at the same corner thus get
        // the same order in both views, whatever order they were created in.
        return std::tuple(a.first.top(), a.first.left(), a.second) < std::tuple(b.first.top(), b.first.left(), b.second);
    });
    std::vector<std::string> lines;
    for (const auto& [place, line] : shown)
        lines.push_back(line);
    return lines;
}

// The reference for the comparisons: a fresh view that has never shown anything else, so nothing
// from an earlier update can be in it.
std::vector<std::string> describeAtOnce(const QString& markdown) {
    DocumentView view(render(markdown), viewConfig(), nullptr);
    view.show();
    layOut(view);
    return describe(view);
}

std::shared_ptr<const RenderableDocument> shared(const QString& markdown) {
    return std::make_shared<const RenderableDocument>(render(markdown));
}

}  // namespace

TEST(DocumentRevisionTest, CountsTheBlocksADocumentSharesWithItsBasisFromTheStart) {
    struct Case {
        const char* name;
        const char* basis;
        const char* document;
        // Length of the common run from the first block on. Counting stops at the first
        // difference, so equal blocks behind it do not count: when a late definition turns [docs]
        // into a link, block 0 differs and the result is 0 although "Two" is the same.
        size_t unchanged;
    };
    const Case cases[] = {
        {"no basis", nullptr, "One\n\nTwo", 0},
        {"the same text", "One\n\nTwo", "One\n\nTwo", 2},
        {"the last block grows", "One\n\nTwo", "One\n\nTwo grows", 1},
        {"a block comes", "One\n\nTwo", "One\n\nTwo\n\nThree", 2},
        {"a block goes", "One\n\nTwo\n\nThree", "One\n\nTwo", 2},
        {"an early block changes later", "See [docs].\n\nTwo", "See [docs].\n\nTwo\n\n[docs]: https://example.com", 0},
        {"a paragraph becomes a heading", "One\n\nTwo", "One\n\nTwo\n===", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto basis = c.basis != nullptr ? shared(QString::fromUtf8(c.basis)) : nullptr;
        const DocumentRevision revision = DocumentRevision::after(basis, render(QString::fromUtf8(c.document)));
        EXPECT_EQ(revision.unchangedBlocks, c.unchanged);
        // Compares pointers: the revision has to hold the very basis it was given, not an equal
        // copy.
        EXPECT_EQ(revision.basis, basis);
        EXPECT_EQ(*revision.document, render(QString::fromUtf8(c.document)));
    }
}

TEST(DocumentRevisionTest, AStreamedAnswerEndsWithTheViewsOfItsWholeText) {
    const QString answer = mixedAnswer();
    ASSERT_FALSE(answer.isEmpty());
    DocumentView streamed(RenderableDocument::empty(), viewConfig(), nullptr);
    streamed.show();
    std::shared_ptr<const RenderableDocument> basis;
    // Cuts fall inside words, formulas, table rows and code, as a model's pieces do.
    for (qsizetype end = 37;; end += 37) {
        // left() returns the whole string when asked for more than there is, so the last round
        // shows the full answer. With 100 characters the cuts are 37, 74 and all 100.
        const DocumentRevision revision = DocumentRevision::after(basis, render(answer.left(end)));
        // The next revision must be based on the document the view now shows, or its count of
        // unchanged blocks would refer to something else.
        basis = revision.document;
        streamed.setDocument(revision);
        layOut(streamed);
        // Tested after the update, so that the round that reaches the end is still shown.
        if (end >= answer.size())
            break;
    }
    EXPECT_EQ(describe(streamed), describeAtOnce(answer));
}

TEST(DocumentRevisionTest, ABlockThatChangesInTheMiddleOfTheAnswerIsShownAnew) {
    const QString before = QStringLiteral("Read [docs] first.\n\nThe middle.\n\nThe end");
    const QString after = before + QStringLiteral(" grows.\n\n[docs]: https://example.com/");
    DocumentView view(RenderableDocument::empty(), viewConfig(), nullptr);
    view.show();
    const DocumentRevision first = DocumentRevision::after(nullptr, render(before));
    view.setDocument(first);
    layOut(view);
    // A QPointer turns null when its widget is deleted, so a new view created at the same address
    // cannot pass for the old one.
    QPointer<QWidget> opening = view.blockView()->viewAt(0);

    view.setDocument(DocumentRevision::after(first.document, render(after)));
    layOut(view);
    EXPECT_EQ(view.blockView()->viewAt(0), opening.data()) << "the block keeps its view";
    const auto* paragraph = qobject_cast<ParagraphView*>(view.blockView()->viewAt(0));
    ASSERT_NE(paragraph, nullptr);
    // Compares the full contents, since the visible string alone would not show that the link
    // leads to the right target.
    EXPECT_EQ(paragraph->paragraphContents(), render(after).renderables.front().as<MarkdownRenderable::Paragraph>()->content)
        << "the reference now makes a link";
    EXPECT_EQ(describe(view), describeAtOnce(after));
}

TEST(DocumentRevisionTest, ARevisionOfADocumentThatIsNotOnScreenIsComparedInFull) {
    DocumentView view(render(QStringLiteral("One\n\nTwo")), viewConfig(), nullptr);
    view.show();
    layOut(view);
    // Its basis agrees with the document on screen in nothing but the block count.
    const DocumentRevision revision =
        DocumentRevision::after(shared(QStringLiteral("Uno\n\nDos")), render(QStringLiteral("Uno\n\nDos\n\nTres")));
    // Makes sure the revision really claims two unchanged blocks. A view that relied on that count
    // without checking the basis would keep "One" and "Two" on screen.
    ASSERT_EQ(revision.unchangedBlocks, 2u);
    view.setDocument(revision);
    layOut(view);
    EXPECT_EQ(describe(view), describeAtOnce(QStringLiteral("Uno\n\nDos\n\nTres")));
}

TEST(DocumentRevisionTest, TheStreamedViewShowsWhatItsSnapshotsEndIn) {
    auto source = std::make_shared<FakeMarkdownSource>();
    StreamedMarkdownView view(source, viewConfig());
    view.show();
    const QString answer = mixedAnswer();
    for (qsizetype end = 211;; end += 211) {
        // The spy is connected before the snapshot is sent. wait() then runs the event loop until
        // the controller publishes, so each snapshot is taken up before the next one could replace
        // it in the source.
        QSignalSpy published(view.controller(), &StreamedMarkdownController::markdownToRenderChanged);
        source->send(answer.left(end));
        ASSERT_TRUE(published.wait(kWaitMs));
        if (end >= answer.size())
            break;
    }
    layOut(view);
    EXPECT_EQ(describe(*view.documentView()), describeAtOnce(answer));
}

// A definition that arrives after the blocks the reading keeps makes an early reference a link:
// the streamed view shows the link, not the text it showed before.
TEST(DocumentRevisionTest, AnEarlyBlockALaterDefinitionChangesIsShownAnewInTheStreamedView) {
    auto source = std::make_shared<FakeMarkdownSource>();
    StreamedMarkdownView view(source, viewConfig());
    view.show();
    const QString answer =
        QStringLiteral("Read [docs] first.\n\nThe middle.\n\nThe end.\n\nMore.\n\n[docs]: https://example.com/\n");
    // One character at a time, so the definition passes through all its unfinished forms before it
    // is complete.
    for (qsizetype end = 1; end <= answer.size(); ++end) {
        QSignalSpy published(view.controller(), &StreamedMarkdownController::markdownToRenderChanged);
        source->send(answer.left(end));
        // Each step must lead to a published document, also one that adds no more than a line
        // break.
        ASSERT_TRUE(published.wait(kWaitMs));
    }
    layOut(view);
    const auto* paragraph = qobject_cast<ParagraphView*>(view.documentView()->blockView()->viewAt(0));
    ASSERT_NE(paragraph, nullptr);
    // The brackets are gone from the text once the reference has become a link.
    EXPECT_EQ(paragraph->paragraphContents().string(), QStringLiteral("Read docs first."));
    EXPECT_EQ(paragraph->paragraphContents(), render(answer).renderables.front().as<MarkdownRenderable::Paragraph>()->content)
        << "the reference makes a link";
}

TEST(DocumentRevisionTest, BlocksThatComeAndGoInTheMiddleOfALongAnswerLeaveTheRestInOrder) {
    constexpr size_t kGroup = BlockView::kGroupSize;
    // The views stand in groups, and the groups in sections: three groups; one block past a
    // full section, which goes when a block is removed; two groups past a full section.
    for (const size_t count : {3 * kGroup, kGroup * kGroup + 1, kGroup * kGroup + 2 * kGroup}) {
        QStringList blocks;
        for (size_t i = 0; i < count; ++i)
            blocks << QStringLiteral("Paragraph %1.").arg(i);
        const QString whole = blocks.join(QStringLiteral("\n\n"));
        QStringList shorter = blocks;
        // Blocks behind index 5 move up one place until the inserted heading pushes the later ones
        // back to their old index. With three groups the heading goes to kGroup + 4 and the list
        // to 2 * kGroup - 2.
        shorter.removeAt(5);
        shorter.insert(qsizetype(count - 2 * kGroup + 4), QStringLiteral("## A heading"));
        shorter[qsizetype(count - kGroup - 2)] = QStringLiteral("- now a list");
        // One removal and one insertion cancel out, so this leaves count - 1 blocks. For kGroup *
        // kGroup + 1 that is exactly one full section, and the section behind it is left empty.
        shorter.removeLast();
        const QString changed = shorter.join(QStringLiteral("\n\n"));

        DocumentView view(RenderableDocument::empty(), viewConfig(), nullptr);
        view.show();
        // Going back to the whole text runs the same changes in reverse: the heading goes, the
        // list becomes a paragraph again and the last block returns.
        for (const QString& markdown : {whole, changed, whole}) {
            SCOPED_TRACE(QStringLiteral("%1 blocks, %2").arg(count).arg(markdown.left(40)).toStdString());
            view.setDocument(render(markdown));
            layOut(view);
            EXPECT_EQ(describe(view), describeAtOnce(markdown));
        }
    }
}

// A document the view lets go of, and nobody else holds, is freed on another thread; one that
// someone still holds is left to them.
TEST(DocumentRevisionTest, ADocumentNobodyHoldsAnyMoreIsFreedOffTheMainThread) {
    // Atomic because the deleter below may run on either thread.
    std::atomic<int> freedOnMain = 0;
    std::atomic<int> freedElsewhere = 0;
    // Wraps a document so that its deleter notes the thread on which the last reference was
    // dropped.
    const auto tracked = [&](const QString& markdown) {
        return std::shared_ptr<const RenderableDocument>(
            new RenderableDocument(render(markdown)), [&](const RenderableDocument* document) {
                ++(QThread::currentThread() == QCoreApplication::instance()->thread() ? freedOnMain : freedElsewhere);
                delete document;
            });
    };
    DocumentView view(RenderableDocument::empty(), viewConfig(), nullptr);
    view.show();
    // The view is left as the sole holder here, because the temporary pointer ends with the
    // statement.
    view.setDocument(DocumentRevision{tracked(QStringLiteral("One")), nullptr, 0});
    std::shared_ptr<const RenderableDocument> held = tracked(QStringLiteral("One\n\nTwo"));
    // Replaces the first document, which nobody holds any more, so this is the one that must be
    // freed elsewhere.
    view.setDocument(DocumentRevision{held, nullptr, 0});
    // The second document is let go by the view but lives on through held. The third stays on
    // screen during the checks and is not counted.
    view.setDocument(DocumentRevision{tracked(QStringLiteral("One\n\nTwo\n\nThree")), nullptr, 0});
    layOut(view);
    // Waits for the global pool to finish, so the deletion is done before the counters are read.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(freedElsewhere.load(), 1);
    EXPECT_EQ(freedOnMain.load(), 0);
    held.reset();
    // The main thread dropped the last reference, so the document is freed right there. Had the
    // view still kept one, the count would have stayed at 0.
    EXPECT_EQ(freedOnMain.load(), 1);
}

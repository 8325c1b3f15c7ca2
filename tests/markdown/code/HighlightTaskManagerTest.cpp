/*
 * Checks how HighlightTaskManager queues requests, using a highlighter that answers when told to.
 * enqueueCode does not reach the highlighter at once: runPosted has to deliver the posted events
 * first, and answerNext then completes the oldest request. Between these steps the tests look at
 * what is pending and what was delivered.
 */
#include "FakeSyntaxHighlighter.h"

#include "markdown/ui/code/HighlightTaskManager.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

const HighlightColors kColors{QStringLiteral(".hljs { color: #000 }"), QString()};

// The manager keeps using the highlighter it is given, so the highlighter is declared first and
// destroyed after it. The callback captures this, so a Fixture must stay where it was created.
struct Fixture {
    FakeSyntaxHighlighter highlighter;
    HighlightTaskManager manager{highlighter};
    QStringList delivered;

    void enqueue(const QString& code) {
        manager.enqueueCode(code, kColors, [this](const HighlightedCode& result) { delivered << result.text; });
    }
};

// Delivers this thread's posted events without running an event loop, which keeps each step under
// the test's control.
void runPosted() { QCoreApplication::sendPostedEvents(); }

}  // namespace

TEST(HighlightTaskManagerTest, RequestsBeforeTheLoopRunsCollapseIntoTheNewest) {
    Fixture f;
    f.enqueue(QStringLiteral("A"));
    f.enqueue(QStringLiteral("B"));
    f.enqueue(QStringLiteral("C"));
    EXPECT_TRUE(f.highlighter.pending().empty());
    runPosted();
    EXPECT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("C")});
    f.highlighter.answerNext();
    runPosted();
    EXPECT_EQ(f.delivered, QStringList{QStringLiteral("C")});
    EXPECT_TRUE(f.highlighter.pending().empty());
    EXPECT_FALSE(f.manager.isProcessing());
    // The code is dropped once it is served, while the colours of the last request stay readable.
    EXPECT_FALSE(f.manager.latestCode().has_value());
    EXPECT_EQ(f.manager.latestColors(), kColors);
}

TEST(HighlightTaskManagerTest, RequestsWhileOneRunsKeepOnlyTheNewestAndEveryFinishedOneIsDelivered) {
    Fixture f;
    f.enqueue(QStringLiteral("A"));
    runPosted();
    f.enqueue(QStringLiteral("B"));
    f.enqueue(QStringLiteral("C"));
    // Posted events are run, yet C must not start: a second request waits until the first is
    // answered.
    runPosted();
    EXPECT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("A")});
    f.highlighter.answerNext();
    // C goes out from within A's completion, with no runPosted in between; B was replaced and is
    // never sent.
    EXPECT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("C")});
    f.highlighter.answerNext();
    EXPECT_EQ(f.delivered, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_FALSE(f.manager.isProcessing());
}

TEST(HighlightTaskManagerTest, AFailureDeliversNothingAndTheWaitingRequestFollows) {
    Fixture f;
    f.enqueue(QStringLiteral("A"));
    runPosted();
    f.enqueue(QStringLiteral("B"));
    // The failed A must still free the manager, or B would wait for good.
    f.highlighter.answerNext(false);
    EXPECT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("B")});
    f.highlighter.answerNext();
    EXPECT_EQ(f.delivered, QStringList{QStringLiteral("B")});
}

TEST(HighlightTaskManagerTest, TheLanguageFoundIsHandedToTheNextRequest) {
    Fixture f;
    f.enqueue(QStringLiteral("def f(): pass"));
    runPosted();
    EXPECT_TRUE(f.highlighter.pending().front().request.language.isEmpty());
    // The fake marks its language as settled, and the next request has to carry both the name and
    // that mark.
    f.highlighter.answerNext(true, QStringLiteral("python"));
    f.enqueue(QStringLiteral("def f(): pass\nx = 1"));
    runPosted();
    ASSERT_EQ(f.highlighter.pending().size(), 1u);
    EXPECT_EQ(f.highlighter.pending().front().request.language, QStringLiteral("python"));
    EXPECT_TRUE(f.highlighter.pending().front().request.languageSettled);
}

TEST(HighlightTaskManagerTest, NothingReachesAManagerThatIsGone) {
    FakeSyntaxHighlighter highlighter;
    bool called = false;
    {
        HighlightTaskManager manager(highlighter);
        manager.enqueueCode(QStringLiteral("A"), kColors, [&](const HighlightedCode&) { called = true; });
        runPosted();
    }
    // The fake still holds the request and checks its receiver, so this passes only if the manager
    // named a receiver that is gone along with it.
    highlighter.answerNext();
    EXPECT_FALSE(called);
}

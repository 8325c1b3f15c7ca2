/*
 * These tests pin down how results and stream pieces travel from a producer, on any thread, to the
 * caller's callbacks on the main thread. The producer holds a PendingResult or PendingStream,
 * whose copies share one state, and the caller holds the LLMCall taken from it. Deliveries are
 * queued, so nothing arrives until the test runs the event loop. Cancelling, or letting go of the
 * last copy of the LLMCall, silences even what is already queued and runs the cancel handler.
 */
#include "providers/PendingResult.h"
#include "providers/PendingStream.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <thread>

using namespace vontel::providers;

namespace {

// Lets every event queued so far run, including those posted from other threads.
void drainEvents() {
    // An event handled in one pass may queue another, which a later pass picks up. This does not
    // wait for other threads, so a worker must be joined first.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TEST(PendingResult, DeliversOnceOnTheMainThreadAfterTheCallReturns) {
    std::vector<QString> received;
    QThread* deliveredOn = nullptr;
    // The callback touches these locals without a lock, which works because it runs on the thread
    // that also runs the test.
    PendingResult<QString> pending([&](LLMResult<QString> r) {
        deliveredOn = QThread::currentThread();
        received.push_back(r.ok() ? r.value() : r.error().localizedDescription());
    });
    // Held to the end of the test, since dropping the only copy would cancel the call.
    LLMCall call = pending.call();
    std::thread worker([pending] {
        pending.deliver(QString("first"));
        pending.deliver(QString("second"));
    });
    worker.join();
    EXPECT_TRUE(received.empty()); // never synchronously, never off the main thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == size_t(1); }));
    // Gives the second delivery a chance to show up, so that the count below proves it was
    // dropped.
    drainEvents();
    ASSERT_EQ(received.size(), size_t(1));
    EXPECT_EQ(received.front(), "first");
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(PendingResult, NothingArrivesAfterCancel) {
    int calls = 0;
    bool stopped = false;
    PendingResult<QString> pending([&](LLMResult<QString>) { ++calls; });
    // The handler stands for stopping the transfer. It runs inside cancel(), before any events are
    // processed.
    pending.state()->setCancelHandler([&] { stopped = true; });
    LLMCall call = pending.call();
    pending.deliver(LLMError::invalidResponse()); // already queued when the caller cancels
    call.cancel();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(call.isCancelled());
    drainEvents();
    EXPECT_EQ(calls, 0);
}

TEST(PendingResult, CancelHandlerSetAfterCancelRunsAtOnce) {
    PendingResult<QString> pending([](LLMResult<QString>) {});
    // The cancellation is remembered in the shared state, so work that registers its handler too
    // late is still told to stop.
    pending.call().cancel();
    bool stopped = false;
    pending.state()->setCancelHandler([&] { stopped = true; });
    EXPECT_TRUE(stopped);
}

TEST(PendingStream, PiecesInOrderThenTheEnd) {
    QStringList pieces;
    std::vector<std::optional<LLMError>> ends;
    PendingStream stream({[&](const QString& p) { pieces << p; },
                          [&](const std::optional<LLMError>& e) { ends.push_back(e); }});
    std::thread worker([stream] {
        for (int i = 0; i < 100; ++i)
            stream.yield(QString::number(i));
        // The first ending closes the stream: the late piece and the error after it must both be
        // dropped, leaving 100 pieces and one end without an error.
        stream.finish();
        stream.yield("late");
        stream.fail(LLMError::invalidResponse());
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == size_t(1); }));
    drainEvents();
    ASSERT_EQ(pieces.size(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(pieces[i], QString::number(i));
    ASSERT_EQ(ends.size(), size_t(1));
    EXPECT_EQ(ends.front(), std::nullopt);
}

TEST(PendingStream, ErrorEndsTheStreamAfterTheDeliveredPieces) {
    QStringList pieces;
    std::vector<std::optional<LLMError>> ends;
    PendingStream stream({[&](const QString& p) { pieces << p; },
                          [&](const std::optional<LLMError>& e) { ends.push_back(e); }});
    stream.yield("a");
    stream.yield("b");
    // Failing does not overtake or discard pieces already queued; the error arrives behind "a" and
    // "b".
    stream.fail(LLMError::apiError("overloaded"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == size_t(1); }));
    EXPECT_EQ(pieces, QStringList({"a", "b"}));
    EXPECT_EQ(ends.front(), LLMError::apiError("overloaded"));
}

TEST(PendingStream, CancelFromAPieceHandlerStopsEverythingAfterIt) {
    QStringList pieces;
    int ends = 0;
    // Declared before the stream so that the piece handler can capture it, and assigned before the
    // event loop first runs that handler.
    LLMCall call;
    PendingStream stream({[&](const QString& p) {
                              pieces << p;
                              call.cancel();
                          },
                          [&](const std::optional<LLMError>&) { ++ends; }});
    call = stream.call();
    // All three deliveries are queued before the first handler runs. Handling "a" cancels the
    // call, so "b" and the end are dropped although they were already waiting.
    stream.yield("a");
    stream.yield("b");
    stream.finish();
    drainEvents();
    EXPECT_EQ(pieces, QStringList({"a"}));
    EXPECT_EQ(ends, 0);
}

TEST(PendingStream, FailedEndsAtOnceWithTheErrorAndNoPieces) {
    QStringList pieces;
    std::vector<std::optional<LLMError>> ends;
    LLMCall call = PendingStream::failed({[&](const QString& p) { pieces << p; },
                                          [&](const std::optional<LLMError>& e) { ends.push_back(e); }},
                                         LLMError::noAPIKey());
    EXPECT_TRUE(call.isValid());
    // Even a failure known from the start goes through the event loop, so the caller has the
    // LLMCall in hand before its end callback runs.
    EXPECT_TRUE(ends.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.size() == size_t(1); }));
    EXPECT_TRUE(pieces.isEmpty());
    EXPECT_EQ(ends.front(), LLMError::noAPIKey());
}

TEST(LLMCall, TheLastCopyLetGoCancelsTheCallAndSilencesIt) {
    int calls = 0;
    bool stopped = false;
    PendingResult<QString> pending([&](LLMResult<QString>) { ++calls; });
    pending.state()->setCancelHandler([&] { stopped = true; });
    {
        LLMCall call = pending.call();
        {
            // Destroying this copy must not cancel, as the outer one remains. Only when the outer
            // scope closes does the last copy go, and the queued "late" with it.
            LLMCall copy = call;
            EXPECT_TRUE(copy.isValid());
        }
        EXPECT_FALSE(stopped) << "another copy still holds the call";
        EXPECT_FALSE(pending.isCancelled());
        pending.deliver(QString("late")); // queued while the caller still holds it
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(pending.isCancelled());
    drainEvents();
    EXPECT_EQ(calls, 0);
}

TEST(LLMCall, AStreamLetGoStopsItsTransferAndDeliversNothingMore) {
    QStringList pieces;
    int ends = 0;
    bool stopped = false;
    PendingStream stream({[&](const QString& p) { pieces << p; }, [&](const std::optional<LLMError>&) { ++ends; }});
    stream.state()->setCancelHandler([&] { stopped = true; });
    // The optional lets the test drop the only copy at a chosen moment: after "a" was handled, but
    // while "b" is still queued.
    std::optional<LLMCall> call = stream.call();
    stream.yield("a");
    drainEvents();
    stream.yield("b");
    call.reset();
    stream.finish();
    drainEvents();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(pieces, QStringList({"a"}));
    EXPECT_EQ(ends, 0);
}

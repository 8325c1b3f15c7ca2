#include "widgets/translation/TranslationMarkdownStreamSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace vontel::widgets;
using vontel::markdown::MarkdownSnapshotStream;

namespace {

// A reader blocked in next() that the test can observe from the main thread.
std::future<std::optional<QString>> readAsync(MarkdownSnapshotStream& stream) {
    return std::async(std::launch::async, [&stream] { return stream.next(); });
}

// Generous bound that only turns a deadlock into a failure instead of a hung test run.
constexpr auto kDeadlockGuard = std::chrono::seconds(30);

} // namespace

TEST(TranslationMarkdownStreamSource, AReaderOpenedFirstWaitsForTheFirstUpdate) {
    TranslationMarkdownStreamSource source;
    auto stream = source.text();
    auto next = readAsync(*stream);
    source.update("Hallo");
    ASSERT_EQ(next.wait_for(kDeadlockGuard), std::future_status::ready);
    EXPECT_EQ(next.get(), "Hallo");
}

TEST(TranslationMarkdownStreamSource, ALateReaderStartsWithTheWholeCurrentText) {
    TranslationMarkdownStreamSource source;
    source.update("a");
    source.update("ab");
    source.update("abc");
    auto stream = source.text();
    EXPECT_EQ(stream->next(), "abc");
}

TEST(TranslationMarkdownStreamSource, ASlowReaderGetsOnlyTheNewestOfWhatArrivedMeanwhile) {
    TranslationMarkdownStreamSource source;
    auto slow = source.text();
    auto other = source.text();
    source.update("1");
    EXPECT_EQ(slow->next(), "1");
    source.update("12");
    source.update("123");
    source.update("1234");
    EXPECT_EQ(slow->next(), "1234");
    EXPECT_EQ(other->next(), "1234") << "each reader has its own buffer";
}

TEST(TranslationMarkdownStreamSource, TheEmptyTextReachesOpenReadersButIsNotReplayed) {
    TranslationMarkdownStreamSource source;
    source.update("old translation");
    auto open = source.text();
    EXPECT_EQ(open->next(), "old translation");
    source.update("");
    EXPECT_EQ(open->next(), "");

    auto later = source.text();
    auto next = readAsync(*later);
    EXPECT_EQ(next.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    source.update("new");
    ASSERT_EQ(next.wait_for(kDeadlockGuard), std::future_status::ready);
    EXPECT_EQ(next.get(), "new");
}

TEST(TranslationMarkdownStreamSource, CancelEndsAWaitingReaderAndRemovesIt) {
    TranslationMarkdownStreamSource source;
    auto stream = source.text();
    auto kept = source.text();
    EXPECT_EQ(source.openReaderCount(), 2u);
    auto next = readAsync(*stream);
    stream->cancel();
    ASSERT_EQ(next.wait_for(kDeadlockGuard), std::future_status::ready);
    EXPECT_EQ(next.get(), std::nullopt);
    EXPECT_EQ(source.openReaderCount(), 1u);
    source.update("after");
    EXPECT_EQ(stream->next(), std::nullopt);

    kept.reset();
    EXPECT_EQ(source.openReaderCount(), 0u) << "a stream let go ends as well";
}

TEST(TranslationMarkdownStreamSource, StreamsOutliveTheSourceHarmlessly) {
    auto source = std::make_unique<TranslationMarkdownStreamSource>();
    source->update("text");
    auto stream = source->text();
    source.reset();
    EXPECT_EQ(stream->next(), "text");
    stream->cancel();
    EXPECT_EQ(stream->next(), std::nullopt);
}

// Several readers on their own threads while the main thread writes growing texts: no reader
// ever sees a snapshot older than one it has read, and every reader ends with the newest.
TEST(TranslationMarkdownStreamSource, ReaderThreadsSeeSnapshotsInOrderAndEndWithTheNewest) {
    constexpr int kReaders = 6;
    constexpr int kUpdates = 3000;
    TranslationMarkdownStreamSource source;
    const QString last = QString::number(kUpdates);
    std::vector<std::unique_ptr<MarkdownSnapshotStream>> streams;
    for (int i = 0; i < kReaders; ++i)
        streams.push_back(source.text());

    std::atomic<int> outOfOrder{0};
    std::vector<std::future<int>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::async(std::launch::async, [&, i] {
            int newest = 0;
            int received = 0;
            while (std::optional<QString> snapshot = streams[i]->next()) {
                const int value = snapshot->toInt();
                if (value < newest)
                    ++outOfOrder;
                newest = value;
                ++received;
                if (i % 2 == 0)
                    std::this_thread::yield(); // a slower reader
                if (*snapshot == last)
                    break;
            }
            return newest;
        }));
    }
    for (int n = 1; n <= kUpdates; ++n)
        source.update(QString::number(n));
    for (auto& reader : readers) {
        ASSERT_EQ(reader.wait_for(kDeadlockGuard), std::future_status::ready);
        EXPECT_EQ(reader.get(), kUpdates);
    }
    EXPECT_EQ(outOfOrder.load(), 0);
}

// A reader's own code may call back into the source (open another reader, cancel itself) while
// the main thread keeps writing: nothing of the source is locked while it runs.
TEST(TranslationMarkdownStreamSource, NoLockIsHeldWhileAReaderHandlesASnapshot) {
    TranslationMarkdownStreamSource source;
    auto stream = source.text();
    std::promise<void> handling;
    std::promise<void> writerDone;
    auto reader = std::async(std::launch::async, [&] {
        const std::optional<QString> first = stream->next();
        handling.set_value();
        writerDone.get_future().wait(); // still inside the reader's handling
        auto nested = source.text();
        const std::optional<QString> replay = nested->next();
        nested->cancel();
        stream->cancel();
        return std::make_pair(first, replay);
    });
    source.update("first");
    handling.get_future().wait();
    source.update("second"); // must not wait for the reader
    writerDone.set_value();
    ASSERT_EQ(reader.wait_for(kDeadlockGuard), std::future_status::ready);
    const auto [first, replay] = reader.get();
    EXPECT_EQ(first, "first");
    EXPECT_EQ(replay, "second");
    EXPECT_EQ(source.openReaderCount(), 0u);
}

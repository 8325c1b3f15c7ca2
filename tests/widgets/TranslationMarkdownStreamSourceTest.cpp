#include "widgets/translation/TranslationMarkdownStreamSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace vontel::widgets;
using vontel::markdown::MarkdownSnapshot;
using vontel::markdown::MarkdownSnapshotStream;

namespace {

// The text of the stream's next snapshot.
std::optional<QString> read(MarkdownSnapshotStream& stream) {
    const std::optional<MarkdownSnapshot> snapshot = stream.next();
    return snapshot ? std::optional<QString>(snapshot->text) : std::nullopt;
}

// A reader blocked in next() that the test can observe from the main thread.
std::future<std::optional<QString>> readAsync(MarkdownSnapshotStream& stream) {
    return std::async(std::launch::async, [&stream] { return read(stream); });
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
    EXPECT_EQ(read(*stream), "abc");
}

TEST(TranslationMarkdownStreamSource, ASlowReaderGetsOnlyTheNewestOfWhatArrivedMeanwhile) {
    TranslationMarkdownStreamSource source;
    auto slow = source.text();
    auto other = source.text();
    source.update("1");
    EXPECT_EQ(read(*slow), "1");
    source.update("12");
    source.update("123");
    source.update("1234");
    EXPECT_EQ(read(*slow), "1234");
    EXPECT_EQ(read(*other), "1234") << "each reader has its own buffer";
}

// How much of a snapshot a reader is told it already has: never more than holds against the
// snapshot it read before, whatever it skipped in between.
TEST(TranslationMarkdownStreamSource, AReaderIsToldOnlyThePrefixThatStayedSinceItsLastRead) {
    struct Step {
        const char* text;
        qsizetype unchangedPrefix;
        // Whether the reader reads here, and then what it must be told.
        bool read = false;
        qsizetype told = 0;
    };
    struct Case {
        const char* name;
        bool openFirst;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"growth read step by step", true,
         {{"a", 0, true, 0}, {"ab", 1, true, 1}, {"abc", 3 - 1, true, 2}, {"abcd", 3, true, 3}}},
        {"growth read after skipped steps", true,
         {{"a", 0, true, 0}, {"ab", 1}, {"abc", 2}, {"abcd", 3, true, 1}}},
        {"a replacement that starts with the old text", true,
         {{"abc", 0, true, 0}, {"abcdef", 0, true, 0}, {"abcdefg", 6, true, 6}}},
        {"a skipped replacement before growth", true,
         {{"abc", 0, true, 0}, {"x", 0}, {"xy", 1}, {"xyz", 2, true, 0}}},
        {"a skipped emptying before growth", true,
         {{"abc", 0, true, 0}, {"", 0}, {"a", 0}, {"ab", 1}, {"abc", 2, true, 0}}},
        {"a late reader's first snapshot", false,
         {{"ab", 0}, {"abc", 2}, {"abcd", 3, true, 0}, {"abcde", 4, true, 4}}},
        {"a claim past either text", true,
         {{"abc", 0, true, 0}, {"abcd", 9, true, 3}, {"ab", 9, true, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranslationMarkdownStreamSource source;
        std::unique_ptr<MarkdownSnapshotStream> stream = c.openFirst ? source.text() : nullptr;
        for (const Step& step : c.steps) {
            source.update(QString::fromLatin1(step.text), step.unchangedPrefix);
            if (!step.read)
                continue;
            if (!stream)
                stream = source.text();
            const std::optional<MarkdownSnapshot> snapshot = stream->next();
            ASSERT_TRUE(snapshot);
            EXPECT_EQ(snapshot->text, QString::fromLatin1(step.text));
            EXPECT_EQ(snapshot->unchangedPrefix, step.told) << step.text;
        }
    }
}

TEST(TranslationMarkdownStreamSource, TheEmptyTextReachesOpenReadersButIsNotReplayed) {
    TranslationMarkdownStreamSource source;
    source.update("old translation");
    auto open = source.text();
    EXPECT_EQ(read(*open), "old translation");
    source.update("");
    EXPECT_EQ(read(*open), "");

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
    EXPECT_EQ(read(*stream), std::nullopt);

    kept.reset();
    EXPECT_EQ(source.openReaderCount(), 0u) << "a stream let go ends as well";
}

TEST(TranslationMarkdownStreamSource, StreamsOutliveTheSourceHarmlessly) {
    auto source = std::make_unique<TranslationMarkdownStreamSource>();
    source->update("text");
    auto stream = source->text();
    source.reset();
    EXPECT_EQ(read(*stream), "text");
    stream->cancel();
    EXPECT_EQ(read(*stream), std::nullopt);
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
            while (std::optional<QString> snapshot = read(*streams[i])) {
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
        const std::optional<QString> first = read(*stream);
        handling.set_value();
        writerDone.get_future().wait(); // still inside the reader's handling
        auto nested = source.text();
        const std::optional<QString> replay = read(*nested);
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

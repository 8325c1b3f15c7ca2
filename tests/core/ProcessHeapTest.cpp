#include "core/ProcessHeap.h"

#include <gtest/gtest.h>

#include <QFile>

#include <malloc.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using vontel::ProcessHeap;

namespace {

// As the program does first thing in main, before any thread exists: a thread that allocates
// before it gets a heap (an arena) of its own, which the background thread may then share.
const bool configured = (ProcessHeap::configure(), true);

long threadId() { return long(syscall(SYS_gettid)); }

// The process's own resident memory (RssAnon), in kB.
long anonymousKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Where and how each give back of the heap ran.
struct GiveBacks {
    std::mutex mutex;
    std::set<long> threads;
    std::vector<int> policies;

    GiveBacks() {
        ProcessHeap::setObserver([this] {
            const std::lock_guard lock(mutex);
            threads.insert(threadId());
            policies.push_back(sched_getscheduler(0));
        });
    }
    ~GiveBacks() { ProcessHeap::setObserver(nullptr); }
};

} // namespace

// Asked for from several threads at once (a panel's close, its worker letting go of its engine),
// the heap is given back once, neither on a thread that asked nor at its priority, and what a
// freed answer left at the heap's top is no longer resident.
TEST(ProcessHeapTest, RequestsCloseTogetherGiveTheHeapBackOnceOnALowestPriorityThread) {
    ASSERT_TRUE(configured);
    ProcessHeap::waitUntilGivenBack();
    const GiveBacks seen;
    const std::size_t before = ProcessHeap::heapGiveBacks();

    // 48 MB in blocks below the mapping threshold, and small blocks that outlive them among them
    // and after them: once the large ones are freed, a fragmented heap.
    std::vector<void*> blocks;
    std::vector<void*> survivors;
    for (int i = 0; i < 96; ++i) {
        blocks.push_back(std::malloc(512 << 10));
        std::memset(blocks.back(), 1, 512 << 10);
        if (i % 8 == 0)
            survivors.push_back(std::malloc(64));
    }
    for (void* block : blocks)
        std::free(block);
    const long freed = anonymousKb();
    ASSERT_GT(freed, 0);

    std::set<long> asking;
    std::mutex askingMutex;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            {
                const std::lock_guard lock(askingMutex);
                asking.insert(threadId());
            }
            ProcessHeap::giveBackSoon();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ProcessHeap::giveBackSoon();
    asking.insert(threadId());
    ProcessHeap::waitUntilGivenBack();

    EXPECT_EQ(ProcessHeap::heapGiveBacks(), before + 1);
    ASSERT_EQ(seen.threads.size(), 1u);
    EXPECT_EQ(asking.count(*seen.threads.begin()), 0u);
    EXPECT_EQ(seen.policies, std::vector<int>{SCHED_IDLE});
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's heap is its own, and keeps freed memory back on purpose.)
    EXPECT_LT(anonymousKb(), freed - 32 * 1024) << "the free memory between the survivors stayed resident";
#endif
    for (void* survivor : survivors)
        std::free(survivor);
}

// A give back takes the heap's free runs and its free top, but never more room than the heap has:
// the heap is no larger after any number of them, whatever was free in it before.
TEST(ProcessHeapTest, GivingBackNeverLeavesTheHeapLarger) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap is its own";
#endif
    ProcessHeap::waitUntilGivenBack();
    for (const std::size_t block : {std::size_t(512) << 10, std::size_t(64) << 10}) {
        SCOPED_TRACE(block);
        std::vector<void*> blocks;
        std::vector<void*> survivors;
        for (int i = 0; i < 96; ++i) {
            blocks.push_back(std::malloc(block));
            std::memset(blocks.back(), 1, block);
            if (i % 8 == 0)
                survivors.push_back(std::malloc(64));
        }
        for (void* freed : blocks)
            std::free(freed);
        const std::size_t before = mallinfo2().arena;
        for (int pass = 0; pass < 3; ++pass) {
            ProcessHeap::giveBackSoon();
            ProcessHeap::waitUntilGivenBack();
            EXPECT_LE(mallinfo2().arena, before) << "after give back " << pass + 1;
        }
        for (void* survivor : survivors)
            std::free(survivor);
    }
}

// Memory given back by its owner (a pool's idle blocks) goes on the same thread, in order.
TEST(ProcessHeapTest, WorkGivingMemoryBackRunsInOrderOnTheSameThread) {
    std::vector<long> threads;
    std::vector<int> order;
    std::mutex mutex;
    for (int i = 0; i < 3; ++i) {
        ProcessHeap::giveBackWith([&, i] {
            const std::lock_guard lock(mutex);
            threads.push_back(threadId());
            order.push_back(i);
        });
    }
    ProcessHeap::waitUntilGivenBack();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(std::set<long>(threads.begin(), threads.end()).size(), 1u);
    EXPECT_NE(threads.front(), threadId());
}

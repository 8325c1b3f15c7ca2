#include "core/ProcessHeap.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vontel {

namespace {

using Clock = std::chrono::steady_clock;

// Free memory the heap keeps at its top instead of handing it back to the system. By default
// glibc gives back whatever a free leaves above 128 KB, so the next parse of a streamed answer
// faulted the same pages in again, each fault costing more than the bytes it brings: thousands a
// parse for hostile text, whose trees take megabytes. The worst 64 KB answers of the parse
// benchmark free up to 25 MB between two parses (two trees of a node every byte).
constexpr int kKeptTop = 32 << 20;
// A free never gives the heap's top back itself: it would on the thread that frees, the main
// thread or the one reading a stream. The background thread does, when asked.
constexpr int kNeverTrimInFree = INT_MAX;
// Blocks below this size come from the heap and are reused; larger ones are mapped for each
// allocation. Naming a keep above turns off glibc's own adjustment of this size, which would
// otherwise stay at 128 KB and map every copy of a long answer's text afresh.
constexpr int kMappedFrom = 16 << 20;
// The pieces the heap's free memory goes back in, largest first: smaller runs of free pages stay
// resident for the next allocations.
constexpr std::size_t kPieces[] = {std::size_t(4) << 20, std::size_t(1) << 20, std::size_t(256) << 10};

std::size_t pageSize() {
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

// glibc's malloc_trim advises the free memory away one free block at a time, all under the heap's
// lock: thousands of calls over a fragmented heap, seconds of processor time with transparent
// huge pages on "always", every allocation of the other threads waiting meanwhile. Instead the
// free memory is taken as blocks of a few sizes, largest first, so the heap hands over its free
// runs (and its top) of at least that size; their pages are advised away with no lock held, the
// blocks being ours, and all go back to the heap at the end, no longer resident. The heap's
// lock is held only for each allocation and free.
// The heap hands out its top only once no free run of the size is left, and grows when the top
// is too small: blocks are taken from the top only while another fits in what is left of it. A
// pass that had to grow the heap all the same (the top was short and no run was left), or follows
// an answer that grew it, cuts its top back to what the heap keeps as the blocks go back, so the
// heap is never larger for it. (Meanwhile a free on another thread may cut it back too.)
void giveBackTheHeap() {
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer's heap is its own, and keeps freed memory back on purpose.)
    const std::size_t page = pageSize();
    const auto* const top = static_cast<const char*>(sbrk(0)) - mallinfo2().keepcost;
    std::vector<void*> taken;
    for (const std::size_t piece : kPieces) {
        while (true) {
            const auto* end = static_cast<const char*>(sbrk(0));
            auto* block = static_cast<char*>(std::malloc(piece));
            if (block == nullptr)
                break;
            taken.push_back(block);
            if (block + piece > end)
                break;
            auto* first = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1));
            auto* last = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(block) + piece) & ~(page - 1));
            if (last > first)
                madvise(first, std::size_t(last - first), MADV_DONTNEED);
            if (block >= top && std::size_t(end - (block + piece)) < piece + page)
                break;
        }
    }
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
    for (void* block : taken)
        std::free(block);
    mallopt(M_TRIM_THRESHOLD, kNeverTrimInFree);
#endif
}

// The background thread's queue. Never destroyed: the thread may still run while the process's
// statics go.
struct GiveBack {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::function<void()>> work;
    std::optional<Clock::time_point> heapDue;
    bool busy = false;
    bool started = false;
    std::size_t heapGiveBacks = 0;
    std::function<void()> observer;
};

GiveBack& giveBack() {
    static auto* const instance = new GiveBack;
    return *instance;
}

void serve() {
    // The lowest priority there is: the work waits for an otherwise idle processor.
    const sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    pthread_setname_np(pthread_self(), "vontel-giveback");
    GiveBack& queue = giveBack();
    std::unique_lock lock(queue.mutex);
    while (true) {
        if (!queue.work.empty()) {
            std::function<void()> work = std::move(queue.work.front());
            queue.work.pop_front();
            queue.busy = true;
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            queue.busy = false;
            continue;
        }
        if (queue.heapDue) {
            if (Clock::now() < *queue.heapDue) {
                queue.wake.wait_until(lock, *queue.heapDue);
                continue;
            }
            queue.heapDue.reset();
            queue.busy = true;
            lock.unlock();
            giveBackTheHeap();
            lock.lock();
            ++queue.heapGiveBacks;
            const std::function<void()> observer = queue.observer;
            lock.unlock();
            if (observer)
                observer();
            lock.lock();
            queue.busy = false;
            continue;
        }
        queue.done.notify_all();
        queue.wake.wait(lock);
    }
}

// With the queue's lock held.
void startServing(GiveBack& queue) {
    if (queue.started)
        return;
    queue.started = true;
    std::thread(serve).detach();
}

} // namespace

void ProcessHeap::configure() {
    // The worker threads (Markdown parsing, highlighting, network) allocate little and seldom: an
    // arena of their own each leaves megabytes of freed pages resident for no measurable gain.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, kKeptTop);
    mallopt(M_TRIM_THRESHOLD, kNeverTrimInFree);
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

void ProcessHeap::giveBackSoon() {
    GiveBack& queue = giveBack();
    const std::lock_guard lock(queue.mutex);
    queue.heapDue = Clock::now() + kSettle;
    startServing(queue);
    queue.wake.notify_one();
}

void ProcessHeap::giveBackWith(std::function<void()> work) {
    GiveBack& queue = giveBack();
    const std::lock_guard lock(queue.mutex);
    queue.work.push_back(std::move(work));
    startServing(queue);
    queue.wake.notify_one();
}

void ProcessHeap::waitUntilGivenBack() {
    GiveBack& queue = giveBack();
    std::unique_lock lock(queue.mutex);
    queue.done.wait(lock, [&] { return queue.work.empty() && !queue.heapDue && !queue.busy; });
}

std::size_t ProcessHeap::heapGiveBacks() {
    GiveBack& queue = giveBack();
    const std::lock_guard lock(queue.mutex);
    return queue.heapGiveBacks;
}

void ProcessHeap::setObserver(std::function<void()> observer) {
    GiveBack& queue = giveBack();
    const std::lock_guard lock(queue.mutex);
    queue.observer = std::move(observer);
}

} // namespace vontel

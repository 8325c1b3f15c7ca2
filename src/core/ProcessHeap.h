#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace vontel {

// How the process's heap keeps the memory it frees, and how memory goes back to the system. Giving
// back costs system calls, and under load much processor time, which neither the main thread nor a
// thread reading a streamed answer may pay: it happens on one background thread of the lowest
// priority (SCHED_IDLE), in large pieces, and only when asked, never inside a free.
class ProcessHeap {
public:
    // Called once at the start of main, before any thread exists; the benchmarks call it too, so
    // they measure the heap the program has.
    static void configure();
    // Hands the heap's free top back to the system, for a moment when the program has just let go
    // of much and will not need it again soon (a panel has closed, the launch is over). What is
    // asked for within kSettle of the last request is served once, kSettle after it, so the memory
    // that goes with a panel (its views, a worker's script engine) has gone by then. Any thread.
    static void giveBackSoon();
    static constexpr std::chrono::milliseconds kSettle{250};
    // Runs `work`, which gives memory of its own back to the system (unmaps it), on the background
    // thread, in the order asked. Any thread.
    static void giveBackWith(std::function<void()> work);

    // For tests: waits until all that was asked for has been done; how many times the heap was
    // given back so far; `observer` runs on the background thread after each time.
    static void waitUntilGivenBack();
    static std::size_t heapGiveBacks();
    static void setObserver(std::function<void()> observer);
};

} // namespace vontel

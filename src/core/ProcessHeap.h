#pragma once

namespace vontel {

// How the process's heap keeps the memory it frees. Called once at the start of main, before any
// thread exists; the benchmarks call it too, so they measure the heap the program has.
class ProcessHeap {
public:
    static void configure();
    // Hands the heap's free memory back to the system, for a moment when the program has just let
    // go of much and will not need it again soon (a panel has closed). Any thread.
    static void giveBack();
};

} // namespace vontel

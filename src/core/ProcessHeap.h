#pragma once

namespace vontel {

// How the process's heap keeps the memory it frees. Called once at the start of main, before any
// thread exists; the benchmarks call it too, so they measure the heap the program has.
class ProcessHeap {
public:
    static void configure();
};

} // namespace vontel

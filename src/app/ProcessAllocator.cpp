#include <cstdlib>
#include <new>

// The program's heap is jemalloc's, set up here before the first allocation rather than by code of
// ours that tunes or walks the heap.
//  - Freed pages go back to the system on the allocator's own background thread, never on the
//    thread that frees: the main thread and the one reading a streamed answer never pay for it.
//  - They are kept for about a second first, so the next snapshot of a streamed answer (33 ms
//    later) takes them again without faulting them in; a closed panel's memory has gone a second
//    or two after the close. Then they go at once (MADV_DONTNEED), not lazily (MADV_FREE): lazily
//    freed pages stay resident until the system runs short, and count as the program's.
//  - Any run of freed pages serves a request, however large the run and the request: by default
//    runs over 64 times a request's size and blocks over 8 MB are left to be given back, and the
//    next parse of a long answer faulted fresh pages in at every snapshot.
//  - Four arenas, over which the threads spread: each is bound at its first allocation to the
//    arena with the fewest threads then. The program runs ten or more (Qt's, GLib's, D-Bus's, the
//    thread pool's), so the main, streaming and clipboard threads share theirs with others, which
//    ones depending on the order threads start. With the decay above an arena keeps no pages for
//    long.
//  - No thread caches, by measurement (with the sized deletes below, which make them safe): the
//    main thread's time per snapshot of a streamed 16 KB answer moved by less than its run-to-run
//    spread (median 4.71 against 5.00 ms, spread 0.8-1.3 ms; 5 interleaved pairs of app_bench at
//    a load of 6-16), while the program kept 3.6 MiB more after the answer (5 of 5 pairs), and
//    6.9 MiB more of its own once the panel had closed and it sat idle (19.8 against 13.0 MiB, 2 of
//    2 pairs): a thread cache keeps its blocks while its thread is quiet. Only the parse on its own
//    thread gained (a fifth of markdown_pipeline's instructions for a streamed 32 KB answer), where
//    a snapshot's parse takes well under a millisecond of the 33 ms between snapshots.
extern "C" {
const char* malloc_conf = "background_thread:true,max_background_threads:1,dirty_decay_ms:1000,muzzy_decay_ms:0,"
                          "lg_extent_max_active_fit:30,oversize_threshold:0,narenas:4,tcache:false";
}

// C++ sized deletes free without trusting the size, as glibc's heap does. jemalloc's own take the
// size as the block's: a library that passes a wrong one (Qt WebEngine 6.4.2 frees 96-byte blocks
// as 24-byte ones, from one call site) would have the block filed under another size class, where a
// thread cache hands it out again for that size and later gives out a live block twice; without
// thread caches, a size of a large class does the same harm. The program exports these (see
// CMakeLists.txt), so every library in the process, one loaded later included, binds to them; the
// unsized forms are defined beside them, as the language asks of a program that replaces the sized.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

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
//  - Two arenas: the streaming, main and accessibility threads allocate as fast as with one each,
//    and each arena more kept pages of its own. Threads cache blocks of up to 4 KB for their next
//    allocations; larger blocks cached by threads that have gone quiet stayed resident.
extern "C" {
const char* malloc_conf = "background_thread:true,max_background_threads:1,dirty_decay_ms:1000,muzzy_decay_ms:0,"
                          "lg_extent_max_active_fit:30,oversize_threshold:0,narenas:2,tcache_max:4096";
}

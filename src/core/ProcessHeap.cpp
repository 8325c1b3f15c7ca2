#include "core/ProcessHeap.h"

#include <malloc.h>

#include <cstddef>

namespace vontel {

namespace {

// Free memory the heap keeps at its top instead of handing it back to the system. By default
// glibc gives back whatever a free leaves above 128 KB, so the next parse of a streamed answer
// faulted the same pages in again, each fault costing more than the bytes it brings: thousands a
// parse for hostile text, whose trees take megabytes. The worst 64 KB answers of the parse
// benchmark free up to 25 MB between two parses (two trees of a node every byte); what a free
// leaves beyond this still goes back to the system.
constexpr int kKeptTop = 32 << 20;
// Blocks below this size come from the heap and are reused; larger ones are mapped for each
// allocation. Naming a keep above turns off glibc's own adjustment of this size, which would
// otherwise stay at 128 KB and map every copy of a long answer's text afresh.
constexpr int kMappedFrom = 16 << 20;

} // namespace

void ProcessHeap::configure() {
    // The worker threads (Markdown parsing, highlighting, network) allocate little and seldom: an
    // arena of their own each leaves megabytes of freed pages resident for no measurable gain.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, kKeptTop);
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

void ProcessHeap::giveBack() {
    malloc_trim(0);
}

} // namespace vontel

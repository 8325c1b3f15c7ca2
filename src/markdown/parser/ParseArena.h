#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct cmark_mem;

namespace vontel::markdown {

// The memory of one cmark-gfm tree: small blocks are cut from large chunks, freed ones are
// taken again by the same parse, and all of them go back to the heap at once with the tree. A
// parse makes thousands of small allocations that mostly live as long as its tree; cut from
// chunks they cost less than from the heap, and the tree goes without a walk over its nodes. The
// allocator that cmark-gfm calls has no context, so a parse names its arena for the calling
// thread (Scope). Large blocks, and whatever the tree allocates outside a parse (when a node is
// edited later), come from the heap and are freed to it; a header in front of each block tells
// the kinds apart. The heap blocks taken in the arena's scope are listed in it and freed with it,
// so a tree all of whose memory is the arena's goes without a walk over its nodes. Under
// AddressSanitizer the bytes that are free (freed blocks, the unused rest of a chunk) are
// poisoned, so reads into them are still reported.
class ParseArena {
public:
    ParseArena() = default;
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // The allocator to hand the parser.
    static cmark_mem* allocator();

    // The chunks trees hold now, and the most they held at once since resetMostChunksHeld(), over
    // the whole process: what parses cost in memory.
    static std::size_t chunksHeld();
    static std::size_t mostChunksHeld();
    static void resetMostChunksHeld();
    // The heap blocks taken outside any arena's scope and not yet freed. While there are none,
    // every block of a tree with an arena is its arena's or a donor tree's.
    static std::size_t blocksOutsideArenas();

    // Makes the arena the current thread's for cmark-gfm's allocations while it lives.
    class Scope {
    public:
        explicit Scope(ParseArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ParseArena* m_previous;
    };

    static constexpr std::size_t kGranule = 16;
    // Blocks up to this size come from the arena.
    static constexpr std::size_t kLargestBlock = 1024;

private:
    friend struct ArenaCalls;
    // `bytes` is a multiple of kGranule, at most kLargestBlock.
    void* allocate(std::size_t bytes);
    // Seldom: a parse cuts hundreds of blocks from each chunk.
    [[gnu::noinline]] void startChunk();
    void release(void* block, std::size_t bytes);

    // Links the heap blocks taken in the arena's scope, in front of their headers.
    struct HeapLink {
        HeapLink* previous;
        HeapLink* next;
    };

    std::vector<char*> m_chunks;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    // Freed blocks by size, each list threaded through the blocks themselves.
    std::array<void*, kLargestBlock / kGranule> m_free{};
    // The ring of its heap blocks, which never moves (the arena can be neither copied nor moved).
    HeapLink m_heapBlocks{&m_heapBlocks, &m_heapBlocks};
};

}  // namespace vontel::markdown

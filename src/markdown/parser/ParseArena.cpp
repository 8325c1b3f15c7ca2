#include "markdown/parser/ParseArena.h"

#include <cmark-gfm.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vontel::markdown {

namespace {

// The tree's memory comes from the heap in chunks this large, each cut into many blocks. The heap
// keeps the chunks of a tree that is gone for the next parse, long enough for the next snapshot of
// a streamed answer, and gives them back to the system on its own once they stay unused.
constexpr std::size_t kChunk = std::size_t(64) << 10;

// In front of every block: the arena it was cut from (none for a heap block) and its room.
struct alignas(ParseArena::kGranule) Header {
    ParseArena* arena;
    std::size_t room;
};
static_assert(sizeof(Header) == ParseArena::kGranule);

std::size_t rounded(std::size_t bytes) {
    return std::max(ParseArena::kGranule, (bytes + ParseArena::kGranule - 1) & ~(ParseArena::kGranule - 1));
}

thread_local ParseArena* current = nullptr;

std::atomic<std::size_t> blocksOutside{0};
std::atomic<std::size_t> chunksInTrees{0};
std::atomic<std::size_t> mostChunksInTrees{0};

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

}  // namespace

// cmark-gfm's allocator. Like the library's own, it aborts when the system has no memory left.
// It follows cmark-gfm 0.29.0.gfm.6: the three calls of its cmark_mem, and a tree whose every
// block comes through them. On another version, rerun ParseArenaTest (trees in the arena against
// the heap) and markdown_pipeline's BM_Parse, BM_Hostile and BM_TreeMemory.
struct ArenaCalls {
    using HeapLink = ParseArena::HeapLink;
    static_assert(sizeof(HeapLink) % ParseArena::kGranule == 0);

    static HeapLink* linkOf(Header* header) {
        return reinterpret_cast<HeapLink*>(header) - 1;
    }

    // A heap block outside any arena's scope is linked to nothing.
    static void link(HeapLink* block, ParseArena* owner) {
        if (owner == nullptr) {
            *block = {nullptr, nullptr};
            blocksOutside.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        HeapLink* ring = &owner->m_heapBlocks;
        *block = {ring, ring->next};
        ring->next->previous = block;
        ring->next = block;
    }

    static void relink(HeapLink* block) {
        if (block->next != nullptr) {
            block->next->previous = block;
            block->previous->next = block;
        }
    }

    static void unlink(HeapLink* block) {
        if (block->next == nullptr) {
            blocksOutside.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        block->next->previous = block->previous;
        block->previous->next = block->next;
    }

    static void* heapBlock(std::size_t bytes) {
        auto* block = static_cast<HeapLink*>(std::malloc(sizeof(HeapLink) + sizeof(Header) + bytes));
        if (block == nullptr)
            std::abort();
        link(block, current);
        auto* header = reinterpret_cast<Header*>(block + 1);
        *header = {nullptr, bytes};
        return header + 1;
    }

    static void* take(std::size_t bytes) {
        if (current == nullptr || bytes > ParseArena::kLargestBlock)
            return heapBlock(bytes);
        return current->allocate(rounded(bytes));
    }

    static void* calloc(std::size_t count, std::size_t size) {
        std::size_t bytes = 0;
        if (__builtin_mul_overflow(count, size, &bytes) || bytes > std::size_t(-1) - 4 * ParseArena::kGranule)
            std::abort();
        // The inline parser's delimiters too: one for each emphasis character or quote, freed at
        // the end of their paragraph, whose blocks the next paragraph's take again; the tree keeps
        // the last paragraph's until it goes. From the heap they cost more instructions with
        // jemalloc's thread caches off or on: 32 % or 9 % more for 64 KB of strike-through quotes
        // and of quotes and emphasis, 1.6 % or 0.5 % more for a streamed 32 KB answer (callgrind).
        void* block = take(bytes);
        std::memset(block, 0, bytes);
        return block;
    }

    static void* realloc(void* block, std::size_t bytes) {
        if (block == nullptr)
            return take(bytes);
        Header* header = headerOf(block);
        if (header->arena == nullptr) {
            if (bytes > std::size_t(-1) - 4 * ParseArena::kGranule)
                std::abort();
            auto* grown = static_cast<HeapLink*>(
                std::realloc(linkOf(header), sizeof(HeapLink) + sizeof(Header) + bytes));
            if (grown == nullptr)
                std::abort();
            relink(grown);
            auto* moved = reinterpret_cast<Header*>(grown + 1);
            moved->room = bytes;
            return moved + 1;
        }
        if (bytes <= header->room)
            return block;
        void* moved = take(bytes);
        std::memcpy(moved, block, header->room);
        free(block);
        return moved;
    }

    static void free(void* block) {
        if (block == nullptr)
            return;
        Header* header = headerOf(block);
        if (header->arena == nullptr) {
            HeapLink* heap = linkOf(header);
            unlink(heap);
            std::free(heap);
        } else if (header->arena == current) {
            current->release(block, header->room);
        }
        // Otherwise the block goes with its arena.
    }

    static void freeHeapBlocks(ParseArena& arena) {
        HeapLink* ring = &arena.m_heapBlocks;
        for (HeapLink* block = ring->next; block != ring;) {
            HeapLink* next = block->next;
            std::free(block);
            block = next;
        }
        *ring = {ring, ring};
    }
};

ParseArena::~ParseArena() {
    ArenaCalls::freeHeapBlocks(*this);
    for (char* chunk : m_chunks) {
        ASAN_UNPOISON_MEMORY_REGION(chunk, kChunk);
        std::free(chunk);
    }
    chunksInTrees.fetch_sub(m_chunks.size(), std::memory_order_relaxed);
}

std::size_t ParseArena::chunksHeld() {
    return chunksInTrees.load(std::memory_order_relaxed);
}

std::size_t ParseArena::mostChunksHeld() {
    return mostChunksInTrees.load(std::memory_order_relaxed);
}

void ParseArena::resetMostChunksHeld() {
    mostChunksInTrees.store(chunksHeld(), std::memory_order_relaxed);
}

std::size_t ParseArena::blocksOutsideArenas() {
    return blocksOutside.load(std::memory_order_relaxed);
}

cmark_mem* ParseArena::allocator() {
    static cmark_mem calls{ArenaCalls::calloc, ArenaCalls::realloc, ArenaCalls::free};
    return &calls;
}

ParseArena::Scope::Scope(ParseArena& arena) : m_previous(current) {
    current = &arena;
}

ParseArena::Scope::~Scope() {
    current = m_previous;
}

void* ParseArena::allocate(std::size_t bytes) {
    void*& reusable = m_free[bytes / kGranule - 1];
    if (reusable != nullptr) {
        void* block = reusable;
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        std::memcpy(&reusable, block, sizeof(void*));
        return block;
    }
    const std::size_t needed = sizeof(Header) + bytes;
    if (std::size_t(m_end - m_cursor) < needed)
        startChunk();
    ASAN_UNPOISON_MEMORY_REGION(m_cursor, needed);
    auto* header = reinterpret_cast<Header*>(m_cursor);
    *header = {this, bytes};
    m_cursor += needed;
    return header + 1;
}

void ParseArena::startChunk() {
    auto* chunk = static_cast<char*>(std::malloc(kChunk));
    if (chunk == nullptr)
        std::abort();
    ASAN_POISON_MEMORY_REGION(chunk, kChunk);
    m_chunks.push_back(chunk);
    const std::size_t held = chunksInTrees.fetch_add(1, std::memory_order_relaxed) + 1;
    std::size_t most = mostChunksInTrees.load(std::memory_order_relaxed);
    while (held > most && !mostChunksInTrees.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
    }
    m_cursor = chunk;
    m_end = chunk + kChunk;
}

void ParseArena::release(void* block, std::size_t bytes) {
    void*& reusable = m_free[bytes / kGranule - 1];
    std::memcpy(block, &reusable, sizeof(void*));
    reusable = block;
    ASAN_POISON_MEMORY_REGION(block, bytes);
}

}  // namespace vontel::markdown

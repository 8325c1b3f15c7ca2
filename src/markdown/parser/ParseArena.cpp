#include "markdown/parser/ParseArena.h"

#include <cmark-gfm.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vontel::markdown {

namespace {

// Below the size from which the heap maps fresh pages for each block, which every parse would
// then fault in again.
constexpr std::size_t kChunk = std::size_t(64) << 10;
// The chunks a thread keeps between its parses, about twice what a 64 KB answer's tree takes. A
// tree takes as many as it needs: hostile text with a node every few bytes wants hundreds, and
// small blocks from the heap cost it more the more of them there were (a 64 KB text of nested
// quotes took 1.7 times the instructions of four 16 KB ones). Chunks past the pool go back to the
// heap, which keeps freed memory for the next parse (ProcessHeap).
constexpr std::size_t kPooledChunks = 32;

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

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

// The chunks of trees gone on this thread, waiting for the next parse. Under AddressSanitizer a
// chunk is poisoned from the moment it leaves a tree until its bytes are handed out again, so a
// read through a node of a freed tree is still reported.
class ChunkPool {
public:
    ChunkPool() = default;
    ~ChunkPool() {
        gone = true;
        for (char* chunk : m_chunks)
            release(chunk);
    }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    static char* take() {
        ChunkPool* self = live();
        if (self != nullptr && !self->m_chunks.empty()) {
            char* chunk = self->m_chunks.back();
            self->m_chunks.pop_back();
            return chunk;
        }
        char* chunk = static_cast<char*>(std::malloc(kChunk));
        if (chunk == nullptr)
            std::abort();
        ASAN_POISON_MEMORY_REGION(chunk, kChunk);
        return chunk;
    }

    static void give(char* chunk) {
        ASAN_POISON_MEMORY_REGION(chunk, kChunk);
        ChunkPool* self = live();
        if (self != nullptr && self->m_chunks.size() < kPooledChunks)
            self->m_chunks.push_back(chunk);
        else
            release(chunk);
    }

private:
    // A tree can outlive its thread's pool (one held in a static goes at exit, after it).
    static ChunkPool* live() {
        static thread_local ChunkPool pool;
        return gone ? nullptr : &pool;
    }

    static void release(char* chunk) {
        ASAN_UNPOISON_MEMORY_REGION(chunk, kChunk);
        std::free(chunk);
    }

    // Plain data, so it can still be read once the pool is gone.
    static thread_local bool gone;

    std::vector<char*> m_chunks;
};

thread_local bool ChunkPool::gone = false;

}  // namespace

// cmark-gfm's allocator. Like the library's own, it aborts when the system has no memory left.
struct ArenaCalls {
    static void* heapBlock(std::size_t bytes) {
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
        if (header == nullptr)
            std::abort();
        *header = {nullptr, bytes};
        return header + 1;
    }

    static void* take(std::size_t bytes) {
        if (current == nullptr || bytes > ParseArena::kLargestBlock)
            return heapBlock(bytes);
        return current->allocate(rounded(bytes));
    }

    static void* calloc(std::size_t count, std::size_t size) {
        if (size != 0 && count > (std::size_t(-1) - 2 * ParseArena::kGranule) / size)
            std::abort();
        const std::size_t bytes = count * size;
        void* block = take(bytes);
        std::memset(block, 0, bytes);
        return block;
    }

    static void* realloc(void* block, std::size_t bytes) {
        if (block == nullptr)
            return take(bytes);
        Header* header = headerOf(block);
        if (header->arena == nullptr) {
            auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + bytes));
            if (grown == nullptr)
                std::abort();
            grown->room = bytes;
            return grown + 1;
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
        if (header->arena == nullptr)
            std::free(header);
        else if (header->arena == current)
            current->release(block, header->room);
        // Otherwise the block goes with its arena.
    }
};

ParseArena::~ParseArena() {
    for (char* chunk : m_chunks)
        ChunkPool::give(chunk);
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
    if (std::size_t(m_end - m_cursor) < needed) {
        char* chunk = ChunkPool::take();
        m_chunks.push_back(chunk);
        m_cursor = chunk;
        m_end = chunk + kChunk;
    }
    ASAN_UNPOISON_MEMORY_REGION(m_cursor, needed);
    auto* header = reinterpret_cast<Header*>(m_cursor);
    *header = {this, bytes};
    m_cursor += needed;
    return header + 1;
}

void ParseArena::release(void* block, std::size_t bytes) {
    void*& reusable = m_free[bytes / kGranule - 1];
    std::memcpy(block, &reusable, sizeof(void*));
    reusable = block;
    ASAN_POISON_MEMORY_REGION(block, bytes);
}

}  // namespace vontel::markdown

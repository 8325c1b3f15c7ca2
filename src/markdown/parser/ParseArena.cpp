#include "markdown/parser/ParseArena.h"

#include "core/ProcessHeap.h"

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace vontel::markdown {

namespace {

// Chunks are mapped from the system and unmapped to it, never taken from the heap: freed
// there, hundreds of them stayed resident among the heap's live blocks long after the tree that
// needed them was gone.
constexpr std::size_t kChunk = std::size_t(64) << 10;
// A thread keeps as many chunks between its parses as its trees held at once at most over the
// last few times it held none, so that the next snapshot of a streamed answer (a few trees, one
// after the other) faults in no fresh memory, and a few small answers after a hostile one give
// its memory back.
constexpr std::size_t kRecentPeaks = 8;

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

Header* headerOf(void* block) {
    return static_cast<Header*>(block) - 1;
}

char* mapChunk() {
    void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (chunk == MAP_FAILED)
        std::abort();
#if defined(__SANITIZE_ADDRESS__)
    // Nodes in a chunk hold the only pointers to some heap blocks (long literals).
    __lsan_register_root_region(chunk, kChunk);
#endif
    ASAN_POISON_MEMORY_REGION(chunk, kChunk);
    return static_cast<char*>(chunk);
}

void forgetChunk(char* chunk) {
    ASAN_UNPOISON_MEMORY_REGION(chunk, kChunk);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(chunk, kChunk);
#endif
}

// Chunks mapped one after the other mostly lie side by side: each run of neighbours goes in one
// call, where one call a chunk made hundreds after a hostile answer.
void unmapInRuns(std::vector<char*> chunks) {
    std::sort(chunks.begin(), chunks.end());
    for (std::size_t start = 0; start < chunks.size();) {
        std::size_t end = start + 1;
        while (end < chunks.size() && chunks[end] == chunks[end - 1] + kChunk)
            ++end;
        for (std::size_t i = start; i < end; ++i)
            forgetChunk(chunks[i]);
        munmap(chunks[start], (end - start) * kChunk);
        start = end;
    }
}

// Neither the thread that parses nor the main thread unmaps: the background thread of the
// process heap does, at the lowest priority.
void unmapLater(std::vector<char*> chunks) {
    if (chunks.empty())
        return;
    ProcessHeap::giveBackWith([chunks = std::move(chunks)]() mutable { unmapInRuns(std::move(chunks)); });
}

// The chunks a thread's trees gave back, waiting for its next parse. A tree freed on another
// thread (a document dropped on a worker) still gives its chunks back to the pool of the thread
// that parsed it, whose count of chunks in trees would otherwise never fall and whose idle
// chunks would never be trimmed. Under AddressSanitizer a chunk is poisoned from the moment it
// leaves a tree until its bytes are handed out again, so a read through a node of a freed tree
// is still reported.
class ChunkPool {
public:
    ChunkPool() {
        const std::lock_guard lock(registry().mutex);
        registry().pools.push_back(this);
    }
    ~ChunkPool() {
        {
            const std::lock_guard lock(registry().mutex);
            std::erase(registry().pools, this);
        }
        releaseAll();
    }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // `owner` becomes the pool of the calling thread, which the tree gives its chunks back to.
    static char* take(std::shared_ptr<void>& owner) {
        const std::shared_ptr<ChunkPool> self = live();
        owner = self;
        if (!self)
            return mapChunk();
        const std::lock_guard lock(self->m_mutex);
        ++self->m_inTrees;
        self->m_heldAtOnce = std::max(self->m_heldAtOnce, self->m_inTrees);
        if (self->m_idle.empty())
            return mapChunk();
        char* chunk = self->m_idle.back();
        self->m_idle.pop_back();
        return chunk;
    }

    // A tree's chunks, all at once, from whichever thread frees it.
    static void give(const std::vector<char*>& chunks, const std::shared_ptr<void>& owner) {
        for (char* chunk : chunks)
            ASAN_POISON_MEMORY_REGION(chunk, kChunk);
        auto* self = static_cast<ChunkPool*>(owner.get());
        if (self == nullptr || chunks.empty()) {
            unmapLater(chunks);
            return;
        }
        std::vector<char*> unneeded;
        {
            const std::lock_guard lock(self->m_mutex);
            self->m_inTrees -= std::min(self->m_inTrees, chunks.size());
            // The thread is gone: nobody parses with these again.
            if (self->m_retired) {
                unneeded = chunks;
            } else {
                self->m_idle.insert(self->m_idle.end(), chunks.begin(), chunks.end());
                if (self->m_inTrees > 0)
                    return;
                self->m_recentPeaks[self->m_nextPeak] = self->m_heldAtOnce;
                self->m_nextPeak = (self->m_nextPeak + 1) % kRecentPeaks;
                self->m_heldAtOnce = 0;
                const std::size_t kept =
                    *std::max_element(self->m_recentPeaks.begin(), self->m_recentPeaks.end());
                if (self->m_idle.size() <= kept)
                    return;
                unneeded.assign(self->m_idle.begin() + std::ptrdiff_t(kept), self->m_idle.end());
                self->m_idle.resize(kept);
            }
        }
        unmapLater(std::move(unneeded));
    }

    static void releaseIdleEverywhere() {
        std::vector<char*> idle;
        {
            const std::lock_guard lock(registry().mutex);
            for (ChunkPool* pool : registry().pools)
                pool->forgetRecentNeeds(idle);
        }
        unmapLater(std::move(idle));
    }

    static std::size_t idleCountEverywhere() {
        const std::lock_guard lock(registry().mutex);
        std::size_t count = 0;
        for (ChunkPool* pool : registry().pools) {
            const std::lock_guard poolLock(pool->m_mutex);
            count += pool->m_idle.size();
        }
        return count;
    }

    static std::size_t idleCount() {
        const std::shared_ptr<ChunkPool> self = live();
        if (!self)
            return 0;
        const std::lock_guard lock(self->m_mutex);
        return self->m_idle.size();
    }

    static std::size_t inUse() {
        const std::shared_ptr<ChunkPool> self = live();
        if (!self)
            return 0;
        const std::lock_guard lock(self->m_mutex);
        return self->m_inTrees;
    }

private:
    struct Registry {
        std::mutex mutex;
        std::vector<ChunkPool*> pools;
    };

    // Never destroyed: pools go at thread exit, some after static destruction has begun.
    static Registry& registry() {
        static auto* const instance = new Registry;
        return *instance;
    }

    // The thread's handle on its pool; trees it parses share the pool, which outlives the thread
    // as long as one of them does.
    struct Handle {
        std::shared_ptr<ChunkPool> pool = std::make_shared<ChunkPool>();
        ~Handle() {
            gone = true;
            const std::lock_guard lock(pool->m_mutex);
            pool->m_retired = true;
            pool->releaseAll();
        }
    };

    static std::shared_ptr<ChunkPool> live() {
        if (gone)
            return nullptr;
        static thread_local Handle handle;
        return gone ? nullptr : handle.pool;
    }

    // Hands over the idle chunks.
    void forgetRecentNeeds(std::vector<char*>& idle) {
        const std::lock_guard lock(m_mutex);
        idle.insert(idle.end(), m_idle.begin(), m_idle.end());
        m_idle.clear();
        m_recentPeaks.fill(0);
    }

    // As its thread ends, on that thread.
    void releaseAll() {
        unmapInRuns(std::move(m_idle));
        m_idle.clear();
    }

    // Plain data, so it can still be read once the thread's handle is gone.
    static thread_local bool gone;

    std::mutex m_mutex;
    std::vector<char*> m_idle;
    // Chunks taken from this pool that trees still hold, and the most they held at once since
    // they last held none.
    std::size_t m_inTrees = 0;
    std::size_t m_heldAtOnce = 0;
    std::array<std::size_t, kRecentPeaks> m_recentPeaks{};
    std::size_t m_nextPeak = 0;
    bool m_retired = false;
};

thread_local bool ChunkPool::gone = false;

}  // namespace

// cmark-gfm's allocator. Like the library's own, it aborts when the system has no memory left.
// It follows cmark-gfm 0.29.0.gfm.6: the three calls of its cmark_mem, the size of the inline
// parser's delimiter, and a tree whose every block comes through them. On another version, rerun
// ParseArenaTest (trees in the arena against the heap) and markdown_pipeline's BM_Parse,
// BM_Hostile and BM_TreeMemory.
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
        if (size != 0 && count > (std::size_t(-1) - 4 * ParseArena::kGranule) / size)
            std::abort();
        const std::size_t bytes = count * size;
        // The inline parser's delimiters die before the tree is read, most of them at once at the
        // end of a paragraph. Cut from the arena, their blocks would stay with the tree until it
        // goes (2 MB for a 64 KB run of emphasis characters); from the heap, what the conversion
        // of the tree allocates next takes them again.
        const bool delimiterBlock = count == 1 && size == sizeof(delimiter);
        void* block = delimiterBlock ? heapBlock(bytes) : take(bytes);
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
    ChunkPool::give(m_chunks, m_pool);
}

std::size_t ParseArena::blocksOutsideArenas() {
    return blocksOutside.load(std::memory_order_relaxed);
}

void ParseArena::releaseIdleChunksOfEveryThread() {
    ChunkPool::releaseIdleEverywhere();
}

std::size_t ParseArena::idleChunkCountOfEveryThread() {
    return ChunkPool::idleCountEverywhere();
}

std::size_t ParseArena::idleChunkCount() {
    return ChunkPool::idleCount();
}

std::size_t ParseArena::chunksInUse() {
    return ChunkPool::inUse();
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
        char* chunk = ChunkPool::take(m_pool);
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

#include <gtest/gtest.h>

#include <jemalloc/jemalloc.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The process's own resident memory (RssAnon) in kB, read without allocating: a read that took
// memory from the heap would be the allocator activity an idle program does not have.
long anonymousKb() {
    char text[8192];
    const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char* field = std::strstr(text, "RssAnon:");
    return field == nullptr ? -1 : std::strtol(field + 8, nullptr, 10);
}

// Sleeps until the resident memory is at most `kb`, or the bound passes; the last reading.
long settleTo(long kb, std::chrono::seconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    long now = anonymousKb();
    while (now > kb && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        now = anonymousKb();
    }
    return now;
}

}  // namespace

// What an answer's parse, views and texts took goes back to the system once they are freed and
// the program is idle (a panel has closed), with nothing of the program's walking or trimming the
// heap and no further allocation to prompt the allocator: within seconds, whatever the blocks'
// size and whichever thread frees them (a snapshot's blocks are built on the streaming thread and
// freed on the main one).
TEST(ProcessAllocatorTest, FreedMemoryGoesBackWhileTheProgramIsIdle) {
    struct Case {
        const char* name;
        std::size_t block;
        bool freedOnAnotherThread;
    };
    const Case cases[] = {
        {"nodes of a tree", 48, false},
        {"texts of a few KB", 3000, false},
        {"chunks of 64 KB", 64 << 10, false},
        {"blocks of 1 MB", 1 << 20, false},
        {"nodes freed on another thread", 48, true},
        {"texts freed on another thread", 3000, true},
    };
    constexpr std::size_t kTotal = std::size_t(96) << 20;
    constexpr long kSlackKb = 12 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void*> blocks;
        blocks.reserve(kTotal / c.block);
        const long before = anonymousKb();
        ASSERT_GT(before, 0);
        std::thread([&] {
            for (std::size_t taken = 0; taken < kTotal; taken += c.block) {
                blocks.push_back(std::malloc(c.block));
                std::memset(blocks.back(), 1, c.block);
            }
        }).join();
        EXPECT_GT(anonymousKb(), before + long(kTotal / 2048)) << "the blocks were never resident";
        const auto freeAll = [&] {
            for (void* block : blocks)
                std::free(block);
        };
        if (c.freedOnAnotherThread)
            std::thread(freeAll).join();
        else
            freeAll();
        blocks = std::vector<void*>();
        EXPECT_LE(settleTo(before + kSlackKb, 10s), before + kSlackKb) << "kB resident before: " << before;
    }
}

// A library that frees a block with a wrong size (Qt WebEngine 6.4.2: 96-byte blocks as 24-byte
// ones) must not make the heap file the block under that size: a thread's cache would hand it out
// for the next 24-byte request, and later give out a live block twice. The program's own sized
// deletes take the size from the heap, and the library binds to them.
TEST(ProcessAllocatorTest, ABlockALibraryFreesWithAWrongSizeIsNotHandedOutForThatSize) {
    // The caches trust the size most: on for this thread, whatever the program chose.
    bool cacheOn = true;
    ASSERT_EQ(mallctl("thread.tcache.enabled", nullptr, nullptr, &cacheOn, sizeof cacheOn), 0);
    void* library = ::dlopen(VONTEL_TEST_WRONG_SIZE_DELETE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Delete = void (*)(void*, std::size_t);
    using DeleteAligned = void (*)(void*, std::size_t, std::size_t);
    const auto deleteOf = [&](const char* name) { return reinterpret_cast<Delete>(::dlsym(library, name)); };
    const auto deleteAlignedOf = [&](const char* name) {
        return reinterpret_cast<DeleteAligned>(::dlsym(library, name));
    };
    constexpr std::size_t kTaken = 96;
    constexpr std::size_t kWrong = 24;
    constexpr std::size_t kAlignment = 64;
    struct Form {
        const char* name;
        std::function<void*(std::size_t)> take;
        std::function<void(void*, std::size_t)> freeInLibrary;
        std::function<void(void*, std::size_t)> freeHere;
    };
    const Delete scalar = deleteOf("vontelTestDelete");
    const Delete array = deleteOf("vontelTestDeleteArray");
    const DeleteAligned scalarAligned = deleteAlignedOf("vontelTestDeleteAligned");
    const DeleteAligned arrayAligned = deleteAlignedOf("vontelTestDeleteArrayAligned");
    ASSERT_TRUE(scalar && array && scalarAligned && arrayAligned);
    const Form forms[] = {
        {"delete", [](std::size_t n) { return ::operator new(n); }, scalar,
         [](void* p, std::size_t n) { ::operator delete(p, n); }},
        {"delete[]", [](std::size_t n) { return ::operator new[](n); }, array,
         [](void* p, std::size_t n) { ::operator delete[](p, n); }},
        {"aligned delete", [](std::size_t n) { return ::operator new(n, std::align_val_t(kAlignment)); },
         [&](void* p, std::size_t n) { scalarAligned(p, n, kAlignment); },
         [](void* p, std::size_t n) { ::operator delete(p, n, std::align_val_t(kAlignment)); }},
        {"aligned delete[]", [](std::size_t n) { return ::operator new[](n, std::align_val_t(kAlignment)); },
         [&](void* p, std::size_t n) { arrayAligned(p, n, kAlignment); },
         [](void* p, std::size_t n) { ::operator delete[](p, n, std::align_val_t(kAlignment)); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        std::vector<void*> large(16);
        for (void*& block : large)
            block = form.take(kTaken);
        for (void* block : large)
            form.freeInLibrary(block, kWrong);
        std::vector<void*> small(large.size());
        for (void*& block : small)
            block = form.take(kWrong);
        const auto handedOutAgain = std::count_if(small.begin(), small.end(), [&](void* block) {
            return std::find(large.begin(), large.end(), block) != large.end();
        });
        EXPECT_EQ(handedOutAgain, 0) << "of " << small.size() << " blocks of 24 bytes, 96-byte ones freed as 24";
        for (void* block : small)
            form.freeHere(block, kWrong);
    }
    ::dlclose(library);
}

#include "core/AlternateSignalStacks.h"

#include "core/SanitizedBuild.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

namespace vontel {

#ifndef VONTEL_SANITIZED_BUILD

namespace {

// Room for the fatal-signal log's handler with the unwinder and a wide register file; a page below
// it stays unmapped, so running over it ends in a fault, not in another thread's memory.
constexpr size_t kStackSize = 64 * 1024;

std::atomic<bool> g_installed{false};
// Holds each thread's stack, for the key's destructor to give back when the thread ends. Not a
// thread_local object: the C library registers those destructors under the dynamic loader's lock,
// which dlopen holds while a library's constructors run, so a thread started by a constructor would
// wait for the end of the whole load before running at all (for good, if the constructor waits for
// it).
pthread_key_t g_stackKey;

size_t mappingSize() { return size_t(::sysconf(_SC_PAGESIZE)) + kStackSize; }

// Sets up a stack for the calling thread, unless it has one already (set up by the library that
// started it). Returns the mapping to give back when the thread ends, or null.
void* takeStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return nullptr;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    void* mapping = ::mmap(nullptr, mappingSize(), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    ::mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = kStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, mappingSize());
        return nullptr;
    }
    return mapping;
}

// The key's destructor, run as the thread ends, however it ends (returned, pthread_exit, cancelled).
void giveBackStack(void* mapping) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(mapping) + page) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    ::munmap(mapping, mappingSize());
}

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* startWithStack(void* raw) {
    const Start start = *static_cast<Start*>(raw);
    delete static_cast<Start*>(raw);
    if (void* mapping = takeStack(); mapping != nullptr && ::pthread_setspecific(g_stackKey, mapping) != 0)
        giveBackStack(mapping);
    return start.routine(start.argument);
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateThread systemCreateThread() {
    static const auto create = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

} // namespace

void AlternateSignalStacks::install() {
    if (g_installed.load(std::memory_order_acquire))
        return;
    systemCreateThread();
    if (::pthread_key_create(&g_stackKey, giveBackStack) != 0)
        return;
    // The main thread's lasts as long as the process.
    takeStack();
    g_installed.store(true, std::memory_order_release);
}

} // namespace vontel

// Exported by the program (see src/core/CMakeLists.txt): every library's threads start here.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using namespace vontel;
    const CreateThread create = systemCreateThread();
    if (create == nullptr)
        return EAGAIN;
    if (!g_installed.load(std::memory_order_acquire))
        return create(thread, attributes, routine, argument);
    auto* start = new (std::nothrow) Start{routine, argument};
    if (start == nullptr)
        return EAGAIN;
    const int result = create(thread, attributes, startWithStack, start);
    if (result != 0)
        delete start;
    return result;
}

#else

void AlternateSignalStacks::install() {}

} // namespace vontel

#endif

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

// One thread's stack, taken where the thread starts and given back when it ends. A thread that
// already has one (set up by the library that started it) keeps its own.
class ThreadStack {
public:
    ThreadStack() {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        void* mapping = ::mmap(nullptr, page + kStackSize, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        ::mprotect(mapping, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = kStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(mapping, page + kStackSize);
            return;
        }
        m_mapping = mapping;
        m_size = page + kStackSize;
    }
    ~ThreadStack() {
        if (m_mapping == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_mapping, m_size);
    }
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

private:
    void* m_mapping = nullptr;
    size_t m_size = 0;
};

// Each thread's, made on first use: a thread-local object goes when its thread ends, however it ends.
void takeStack() {
    static thread_local ThreadStack stack;
}

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* startWithStack(void* raw) {
    const Start start = *static_cast<Start*>(raw);
    delete static_cast<Start*>(raw);
    takeStack();
    return start.routine(start.argument);
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateThread systemCreateThread() {
    static const auto create = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

} // namespace

void AlternateSignalStacks::install() {
    systemCreateThread();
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

// A process that installs the fatal-signal log, logs a line and then fails in the way its first
// argument names ("none": it ends normally); its log goes to the file named by the second. Some ways
// load a library whose constructor calls back into this program while the loader holds its lock.
#include "core/FatalSignalLog.h"
#include "core/VontelLog.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Not null, which the undefined-behaviour sanitizer would catch before the fault: an address that
// no program maps.
volatile int* volatile g_nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(0x10));
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int g_never = -1;
std::atomic<int> g_failing{0};
const char* g_kind = "";

[[gnu::noinline]] void failInADeepFunction(const char* kind) {
    if (std::strcmp(kind, "segv") == 0)
        *g_nowhere = 1;
    else if (std::strcmp(kind, "fpe") == 0)
        g_zero = g_seven / g_zero;
    else if (std::strcmp(kind, "ill") == 0)
        __builtin_trap();
    else if (std::strcmp(kind, "abort") == 0)
        std::abort();
    else if (std::strcmp(kind, "bus") == 0)
        std::raise(SIGBUS);
    // No tail call: the function's own frame stays on the stack.
    g_seven = 7;
}

[[gnu::noinline]] int overflowTheStack(int depth) {
    volatile char frame[512];
    frame[depth % sizeof frame] = char(depth);
    if (depth == g_never)
        return 0;
    return overflowTheStack(depth + 1) + frame[0];
}

// A function whose frame the unwinder finds through the frame pointer, as in code built with frame
// pointers, which it overwrites before failing: reading the stack beyond it faults too. Written out
// so that no compiler option changes it (x86-64, as the program's machines are).
extern "C" void vontelCorruptTheFramePointerAndFail();
asm(R"(
    .text
    .p2align 4
    .globl vontelCorruptTheFramePointerAndFail
    .hidden vontelCorruptTheFramePointerAndFail
    .type vontelCorruptTheFramePointerAndFail, @function
vontelCorruptTheFramePointerAndFail:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq $0x20, %rbp
    movl $1, (%rbp)
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size vontelCorruptTheFramePointerAndFail, .-vontelCorruptTheFramePointerAndFail
)");

// Two threads that fail at the same moment.
[[gnu::noinline]] void failTogether() {
    g_failing.fetch_add(1);
    while (g_failing.load() < 2) {
    }
    *g_nowhere = 1;
}

[[gnu::noinline]] void startFailingTogether() {
    failTogether();
    g_failing.fetch_sub(1);
}

[[gnu::noinline]] void failDeep(int depth) {
    if (depth == 0)
        *g_nowhere = 1;
    else
        failDeep(depth - 1);
    g_seven = depth;
}

// A thread that holds a lock and fails while the main thread, inside dlopen, waits for that lock.
std::mutex g_lock;
std::atomic<bool> g_holding{false};
std::atomic<bool> g_insideLoad{false};

[[gnu::noinline]] void failHoldingALock() {
    std::lock_guard held(g_lock);
    g_holding = true;
    while (!g_insideLoad) {
    }
    // Long enough for the loading thread to be waiting for the lock.
    ::usleep(50 * 1000);
    *g_nowhere = 1;
}

void load() {
    if (::dlopen(VONTEL_TEST_LOADED_LIBRARY, RTLD_NOW) == nullptr)
        ::_exit(3);
}

// Threads that write the log as fast as they can while another thread fails.
std::atomic<int> g_logged{0};

[[noreturn]] void logForever(int thread) {
    for (;;) {
        vontel::VontelLog::log(QStringLiteral("thread %1 is still logging").arg(thread));
        g_logged.fetch_add(1);
    }
}

// Standard error, a pipe nobody reads, made full: a write to it waits for good.
void fillStandardError() {
    const int flags = ::fcntl(STDERR_FILENO, F_GETFL);
    ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
    static const char block[4096] = {};
    while (::write(STDERR_FILENO, block, sizeof block) > 0) {
    }
    ::fcntl(STDERR_FILENO, F_SETFL, flags);
}

int mappingCount() {
    int lines = 0;
    if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
        for (int c; (c = std::fgetc(maps)) != EOF;)
            lines += c == '\n';
        std::fclose(maps);
    }
    return lines;
}

// Threads that come and go, each with its stack for the handler: exit status 4 when their stacks
// stay behind them.
void startAndEndThreads() {
    std::thread([] {}).join();
    const int before = mappingCount();
    for (int i = 0; i < 200; ++i)
        std::thread([] {}).join();
    if (mappingCount() > before + 20)
        ::_exit(4);
}

[[gnu::noinline]] void fail(const char* kind) {
    if (std::strcmp(kind, "overflow") == 0) {
        overflowTheStack(0);
    } else if (std::strcmp(kind, "overflow-thread") == 0) {
        std::thread([] {
            pthread_setname_np(pthread_self(), "overflowing");
            overflowTheStack(0);
        }).join();
    } else if (std::strcmp(kind, "overflow-qthread") == 0) {
        // Started by a library (Qt), not by this program's own code.
        QThread* thread = QThread::create([] { overflowTheStack(0); });
        thread->setObjectName(QStringLiteral("overflowingQt"));
        thread->start();
        thread->wait();
    } else if (std::strcmp(kind, "frame") == 0) {
        vontelCorruptTheFramePointerAndFail();
    } else if (std::strcmp(kind, "two-threads") == 0) {
        std::thread first(startFailingTogether);
        std::thread second(startFailingTogether);
        first.join();
        second.join();
    } else if (std::strcmp(kind, "threads-come-and-go") == 0) {
        startAndEndThreads();
    } else if (std::strcmp(kind, "load-joins-thread") == 0 || std::strcmp(kind, "fail-while-loading") == 0) {
        load();
    } else if (std::strcmp(kind, "fail-holding-lock-during-load") == 0) {
        std::thread holder(failHoldingALock);
        while (!g_holding) {
        }
        load();
        holder.join();
    } else if (std::strcmp(kind, "fail-while-loading-and-thread") == 0) {
        std::thread other(startFailingTogether);
        load();
        other.join();
    } else if (std::strcmp(kind, "fail-while-logging") == 0) {
        for (int thread = 0; thread < 3; ++thread)
            std::thread(logForever, thread).detach();
        while (g_logged < 300) {
        }
        failDeep(30);
    } else if (std::strcmp(kind, "fail-with-standard-error-full") == 0) {
        fillStandardError();
        failInADeepFunction("segv");
    } else {
        failInADeepFunction(kind);
    }
}

} // namespace

// Called by the library's constructor, inside dlopen: what the library is to do next (1: start a
// thread and wait for it, 2: fail).
extern "C" int vontelTestWhileLoading() {
    if (std::strcmp(g_kind, "load-joins-thread") == 0)
        return 1;
    if (std::strcmp(g_kind, "fail-while-loading") == 0)
        return 2;
    if (std::strcmp(g_kind, "fail-holding-lock-during-load") == 0) {
        g_insideLoad = true;
        std::lock_guard waiting(g_lock);
        return 0;
    }
    if (std::strcmp(g_kind, "fail-while-loading-and-thread") == 0) {
        g_failing.fetch_add(1);
        while (g_failing.load() < 2) {
        }
        return 2;
    }
    return 0;
}

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    // No core file from a failure made on purpose.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    vontel::VontelLog::redirectForTesting(QString::fromLocal8Bit(argv[2]));
    g_kind = argv[1];
    vontel::FatalSignalLog::install(QStringLiteral("9.8.7 (654)"));
    // "first": a failure before the run's first log line.
    if (std::strcmp(g_kind, "first") == 0)
        failInADeepFunction("segv");
    vontel::VontelLog::log(QStringLiteral("before the failure"));
    fail(argv[1]);
    return 0;
}

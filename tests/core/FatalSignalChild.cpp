// A process that logs a line, installs the fatal-signal log and then fails in the way its first
// argument names ("none": it ends normally); its log goes to the file named by the second.
#include "core/FatalSignalLog.h"
#include "core/VontelLog.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

namespace {

// Not null, which the undefined-behaviour sanitizer would catch before the fault: an address that
// no program maps.
volatile int* volatile g_nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(0x10));
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int g_never = -1;
std::atomic<int> g_failing{0};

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
    } else {
        failInADeepFunction(kind);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    // No core file from a failure made on purpose.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    vontel::VontelLog::redirectForTesting(QString::fromLocal8Bit(argv[2]));
    vontel::FatalSignalLog::install(QStringLiteral("9.8.7 (654)"));
    vontel::VontelLog::log(QStringLiteral("before the failure"));
    fail(argv[1]);
    return 0;
}

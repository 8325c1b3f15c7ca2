// A process that logs a line, installs the fatal-signal log and then fails in the way its first
// argument names; its log goes to the file named by the second.
#include "core/FatalSignalLog.h"
#include "core/VontelLog.h"

#include <QString>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {

// Not null, which the undefined-behaviour sanitizer would catch before the fault: an address that
// no program maps.
volatile int* volatile g_nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(0x10));
volatile int g_zero = 0;
volatile int g_seven = 7;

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
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return 2;
    // No core file from a failure made on purpose.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    vontel::VontelLog::redirectForTesting(QString::fromLocal8Bit(argv[2]));
    vontel::VontelLog::log(QStringLiteral("before the failure"));
    vontel::FatalSignalLog::install();
    failInADeepFunction(argv[1]);
    return 0;
}

#include "core/FatalSignalLog.h"

#include "core/VontelLog.h"

#include <QFile>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VONTEL_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VONTEL_SANITIZED_BUILD 1
#endif
#endif

namespace vontel {

namespace {

struct FatalSignal {
    int number;
    const char* name;
    const char* meaning;
};

constexpr FatalSignal kSignals[] = {
    {SIGSEGV, "SIGSEGV", "invalid memory access"},
    {SIGBUS, "SIGBUS", "bus error"},
    {SIGILL, "SIGILL", "illegal instruction"},
    {SIGFPE, "SIGFPE", "arithmetic error"},
    {SIGABRT, "SIGABRT", "aborted"},
};

constexpr int kMaxFrames = 64;
// A stack that overflowed leaves no room to run the handler on: it runs on a stack of its own.
constexpr size_t kAlternateStackSize = 64 * 1024;
constexpr mode_t kLogFileMode = 0600;

// Everything the handler needs is made before any signal can come.
char g_logPath[PATH_MAX];
int g_spareFd = -1;
std::atomic<bool> g_handling{false};
alignas(16) char g_alternateStack[kAlternateStackSize];

// A line built in place, without the heap.
struct Line {
    char text[512];
    size_t length = 0;

    void add(const char* s) {
        while (*s && length < sizeof(text) - 1)
            text[length++] = *s++;
    }
    void addNumber(unsigned long value, int width = 0, int base = 10) {
        char digits[24];
        int count = 0;
        do {
            const unsigned long digit = value % unsigned(base);
            digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= unsigned(base);
        } while (value != 0 && count < int(sizeof(digits)));
        while (count < width && count < int(sizeof(digits)))
            digits[count++] = '0';
        while (count > 0 && length < sizeof(text) - 1)
            text[length++] = digits[--count];
    }
};

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

// The log's own time stamp, "[YYYY-MM-DDTHH:MM:SSZ] ", from the clock alone.
void addTimestamp(Line& line) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.add("[");
    line.addNumber((unsigned long)year, 4);
    line.add("-");
    line.addNumber((unsigned long)month, 2);
    line.add("-");
    line.addNumber((unsigned long)day, 2);
    line.add("T");
    line.addNumber((unsigned long)(rest / 3600), 2);
    line.add(":");
    line.addNumber((unsigned long)(rest % 3600 / 60), 2);
    line.add(":");
    line.addNumber((unsigned long)(rest % 60), 2);
    line.add("Z] ");
}

const FatalSignal* describe(int number) {
    for (const FatalSignal& each : kSignals) {
        if (each.number == number)
            return &each;
    }
    return nullptr;
}

void report(int fd, const Line& line, void* const* frames, int count) {
    if (fd < 0)
        return;
    writeAll(fd, line.text, line.length);
    if (count > 0)
        ::backtrace_symbols_fd(frames, count, fd);
}

void handle(int number, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // A second thread that fails meanwhile, or a fault in here, ends the program as it would have.
    if (!g_handling.exchange(true)) {
        Line line;
        addTimestamp(line);
        line.add("ERROR: Vontel ended on signal ");
        line.addNumber((unsigned long)number);
        if (const FatalSignal* known = describe(number)) {
            line.add(" (");
            line.add(known->name);
            line.add(", ");
            line.add(known->meaning);
            line.add(")");
        }
        if (info && info->si_code <= 0) {
            // Sent by kill() or raise(), not by a fault: who sent it says more than any address.
            line.add(" sent by process ");
            line.addNumber((unsigned long)info->si_pid);
        } else if ((number == SIGSEGV || number == SIGBUS) && info) {
            line.add(" at address 0x");
            line.addNumber((unsigned long)(uintptr_t)info->si_addr, 0, 16);
        }
        line.add("; its stack:\n");

        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        // The log is opened anew, so one deleted and written again while the program ran is found;
        // without a descriptor to spare, the one kept for this.
        int fd = g_logPath[0] ? ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode) : -1;
        const bool opened = fd >= 0;
        if (!opened)
            fd = g_spareFd;
        report(fd, line, frames, count);
        if (opened)
            ::close(fd);
        report(STDERR_FILENO, line, frames, count);
    }
    errno = savedErrno;
    // The handler was reset to the default on entry: the signal now ends the program for real.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

} // namespace

bool FatalSignalLog::isAvailable() {
#ifdef VONTEL_SANITIZED_BUILD
    return false;
#else
    return true;
#endif
}

bool FatalSignalLog::install() {
    if (!isAvailable())
        return false;
    const QByteArray path = QFile::encodeName(VontelLog::logFilePath());
    if (size_t(path.size()) < sizeof(g_logPath)) {
        std::memcpy(g_logPath, path.constData(), size_t(path.size()));
        g_logPath[path.size()] = '\0';
    } else {
        g_logPath[0] = '\0';
    }
    if (g_spareFd >= 0)
        ::close(g_spareFd);
    g_spareFd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    if (g_spareFd >= 0)
        ::fchmod(g_spareFd, kLogFileMode);

    // The first backtrace loads the unwinder, which allocates: done here, never in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (const FatalSignal& each : kSignals)
        ::sigaction(each.number, &action, nullptr);
    return true;
}

} // namespace vontel

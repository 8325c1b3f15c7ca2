#include "core/FatalSignalLog.h"

#include "core/AlternateSignalStacks.h"
#include "core/SanitizedBuild.h"
#include "core/VontelLog.h"

#include <QFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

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
constexpr mode_t kLogFileMode = 0600;

// Everything the handler needs is made before any signal can come.
char g_logPath[PATH_MAX];
char g_programPath[PATH_MAX];
char g_version[64];
// Kept open to be closed when the log cannot be opened for want of a descriptor.
int g_reserveFd = -1;
// The thread writing the line; a thread that fails meanwhile waits for the end it brings.
std::atomic<pid_t> g_writer{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
// Where a fault while the stack is read goes back to.
sigjmp_buf g_walkEscape;
volatile sig_atomic_t g_walking = 0;

// A line built in place, without the heap.
struct Line {
    char text[PATH_MAX + 128];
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

// The log and standard error, each line written to both as soon as it is known.
struct Output {
    int log = -1;

    void write(const Line& line) const {
        if (log >= 0)
            writeAll(log, line.text, line.length);
        writeAll(STDERR_FILENO, line.text, line.length);
    }
};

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

// Where the signal came: the instruction that failed, or the call that sent it.
uintptr_t signalAddress(void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
    if (machine == nullptr)
        return 0;
#if defined(__x86_64__)
    return uintptr_t(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(machine->uc_mcontext.pc);
#else
    return 0;
#endif
}

pid_t currentThread() { return pid_t(::syscall(SYS_gettid)); }

// "[…] ERROR: Vontel 1.2.0 (345) ended on signal 11 (SIGSEGV, invalid memory access) at address 0x10
// in thread 4242 "QThread"; its stack:"
void writeHeader(const Output& out, int number, const siginfo_t* info, pid_t thread) {
    Line line;
    addTimestamp(line);
    line.add("ERROR: Vontel ");
    line.add(g_version);
    line.add(" ended on signal ");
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
    if (thread == ::getpid()) {
        line.add(" in the main thread");
    } else {
        char name[17] = {};
        ::prctl(PR_GET_NAME, name);
        line.add(" in thread ");
        line.addNumber((unsigned long)thread);
        line.add(" \"");
        line.add(name);
        line.add("\"");
    }
    line.add("; its stack:\n");
    out.write(line);
}

// "    #3 0x1a2b3 in /usr/bin/vontel": the file and the address as the file has it, which is what
// addr2line takes.
void writeFrame(const Output& out, int index, uintptr_t address) {
    Line line;
    line.add("    #");
    line.addNumber((unsigned long)index);
    line.add(" 0x");
    Dl_info info{};
    link_map* file = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&file), RTLD_DL_LINKMAP) &&
        file != nullptr) {
        line.addNumber((unsigned long)(address - file->l_addr), 0, 16);
        line.add(" in ");
        line.add(file->l_name[0] != '\0' ? file->l_name : g_programPath);
    } else {
        line.addNumber((unsigned long)address, 0, 16);
    }
    line.add("\n");
    out.write(line);
}

struct Walk {
    const Output* out;
    // The frame the signal interrupted: the frames before it are the handler's own.
    uintptr_t interrupted;
    bool reached;
    int written;
};

_Unwind_Reason_Code walkFrame(_Unwind_Context* context, void* raw) {
    Walk& walk = *static_cast<Walk*>(raw);
    int exact = 0;
    const uintptr_t address = _Unwind_GetIPInfo(context, &exact);
    if (!walk.reached) {
        walk.reached = exact && address == walk.interrupted;
        return _URC_NO_REASON;
    }
    if (address == 0)
        return _URC_END_OF_STACK;
    // A return address is the instruction after the call: one byte back names the call's line.
    writeFrame(*walk.out, walk.written++, exact ? address : address - 1);
    return walk.written < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

_Unwind_Reason_Code stopAtOnce(_Unwind_Context*, void*) { return _URC_END_OF_STACK; }

// Frame #0 is where the signal came; the unwinder goes on from there, as far as it can read. A
// stack it cannot read (a frame pointer overwritten, a stack pointer gone wild) faults it, and the
// fault comes back here: the frames written so far stay.
void writeStack(const Output& out, void* context) {
    const uintptr_t interrupted = signalAddress(context);
    Walk walk{&out, interrupted, interrupted == 0, 0};
    if (interrupted != 0)
        writeFrame(out, walk.written++, interrupted);
    g_walking = 1;
    if (sigsetjmp(g_walkEscape, 1) == 0) {
        _Unwind_Backtrace(walkFrame, &walk);
        g_walking = 0;
        return;
    }
    g_walking = 0;
    Line line;
    line.add("    (the rest of the stack could not be read)\n");
    out.write(line);
}

[[noreturn]] void endOn(int number) {
    // The default action now ends the program for real, with the exit status and core dump it
    // would have had.
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

void handle(int number, siginfo_t* info, void* context) {
    const pid_t self = currentThread();
    pid_t writer = 0;
    if (!g_writer.compare_exchange_strong(writer, self)) {
        if (writer != self) {
            // Another thread is writing its line: this one waits for the end that line ends in.
            for (;;)
                ::pause();
        }
        // A fault in here: while the stack is read, that ends the reading; elsewhere, the program.
        if (g_walking)
            siglongjmp(g_walkEscape, 1);
        endOn(number);
    }
    // The log is opened anew, so one deleted and written again while the program ran is found.
    Output out;
    out.log = g_logPath[0] ? ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode) : -1;
    if (out.log < 0 && (errno == EMFILE || errno == ENFILE) && g_reserveFd >= 0) {
        ::close(g_reserveFd);
        g_reserveFd = -1;
        out.log = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    }
    writeHeader(out, number, info, self);
    writeStack(out, context);
    if (out.log >= 0)
        ::close(out.log);
    endOn(number);
}

void copyInto(char* target, size_t room, const QByteArray& text) {
    const size_t length = size_t(text.size()) < room ? size_t(text.size()) : 0;
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

} // namespace

bool FatalSignalLog::isAvailable() {
#ifdef VONTEL_SANITIZED_BUILD
    return false;
#else
    return true;
#endif
}

bool FatalSignalLog::install(const QString& version) {
    if (!isAvailable())
        return false;
    copyInto(g_logPath, sizeof(g_logPath), QFile::encodeName(VontelLog::logFilePath()));
    copyInto(g_version, sizeof(g_version), version.toUtf8().left(int(sizeof(g_version)) - 1));
    const ssize_t length = ::readlink("/proc/self/exe", g_programPath, sizeof(g_programPath) - 1);
    g_programPath[length > 0 ? length : 0] = '\0';
    if (g_reserveFd < 0)
        g_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    // The unwinder's and the loader's first calls may take memory or locks: done here, never in the
    // handler.
    _Unwind_Backtrace(stopAtOnce, nullptr);
    Dl_info info{};
    link_map* file = nullptr;
    ::dladdr1(reinterpret_cast<void*>(&handle), &info, reinterpret_cast<void**>(&file), RTLD_DL_LINKMAP);

    // A stack that overflowed leaves no room to run the handler on: every thread has one of its own.
    AlternateSignalStacks::install();

    struct sigaction action{};
    action.sa_sigaction = handle;
    sigemptyset(&action.sa_mask);
    // Not reset on entry, and not blocked while it runs: a second thread's signal finds the handler
    // and waits there, and a fault while the stack is read comes back to the handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (const FatalSignal& each : kSignals)
        ::sigaction(each.number, &action, nullptr);
    return true;
}

} // namespace vontel

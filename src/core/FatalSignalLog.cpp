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
// However stuck the handler is (a standard error nobody reads, a log on a file system that does not
// answer, a lock some library call takes after all), the process ends this long after the signal.
constexpr unsigned kBoundSeconds = 5;

// Everything the handler needs is made before any signal can come.
char g_logPath[PATH_MAX];
char g_programPath[PATH_MAX];
char g_version[64];
// Kept open to be closed when the log cannot be opened for want of a descriptor.
int g_reserveFd = -1;
// The thread writing the line; a thread that fails meanwhile waits for the end it brings.
std::atomic<pid_t> g_writer{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
// The signal the process ends on when the bound runs out.
volatile sig_atomic_t g_endingSignal = 0;
// Where a fault in the handler goes back to: while the stack or the loader's list is read.
sigjmp_buf* volatile g_escape = nullptr;

// The loaded objects and where they lie, taken at install: the handler names frames from it without
// asking the loader, whose lock another thread may hold (dlopen holds it while a library's
// constructors run).
struct LoadedObject {
    uintptr_t start;
    uintptr_t end;
    // What addr2line takes: the address less this.
    uintptr_t bias;
    uint32_t name;
};

struct ObjectTable {
    static constexpr int kCapacity = 1024;
    LoadedObject objects[kCapacity];
    int count;
    char names[128 * 1024];
};

ObjectTable g_table;
std::atomic<bool> g_tableTaken{false};
// The loader's own list, for what was loaded after the table was taken: read only while the loader
// says it is whole, and read without its lock.
const r_debug* g_loaderList = nullptr;

// A line built in place, without the heap.
struct Line {
    char* text;
    size_t room;
    size_t length = 0;

    void add(const char* s) {
        while (*s && length < room)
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
        while (count > 0 && length < room)
            text[length++] = digits[--count];
    }
};

// The whole of the error line, header and frames, is built here and written in one write(): the
// lines other threads go on logging meanwhile come before or after it, never inside.
char g_lineText[64 * 1024];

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

int addLoadedObject(dl_phdr_info* info, size_t, void* raw) {
    ObjectTable& table = *static_cast<ObjectTable*>(raw);
    if (table.count == ObjectTable::kCapacity)
        return 1;
    uintptr_t start = UINTPTR_MAX;
    uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        start = first < start ? first : start;
        end = first + segment.p_memsz > end ? first + segment.p_memsz : end;
    }
    if (start >= end)
        return 0;
    // The program itself has no name in the loader's list.
    const char* name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : g_programPath;
    const size_t used = table.count == 0 ? 0
                                         : table.objects[table.count - 1].name +
                                               std::strlen(&table.names[table.objects[table.count - 1].name]) + 1;
    const size_t length = std::strlen(name);
    if (used + length + 1 > sizeof(table.names))
        return 1;
    std::memcpy(&table.names[used], name, length + 1);
    table.objects[table.count++] = LoadedObject{start, end, info->dlpi_addr, uint32_t(used)};
    return 0;
}

// Once: the handler may read the table from then on.
void takeLoadedObjects() {
    if (g_tableTaken.load(std::memory_order_acquire))
        return;
    g_table.count = 0;
    ::dl_iterate_phdr(addLoadedObject, &g_table);
    g_tableTaken.store(true, std::memory_order_release);
}

// The executable's link to the loader's list, which the loader fills in at start (what debuggers
// read).
const r_debug* findLoaderList() {
    for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_DEBUG)
            return reinterpret_cast<const r_debug*>(entry->d_un.d_ptr);
    }
    return nullptr;
}

struct Named {
    uintptr_t offset;
    const char* file;
};

bool findInTable(uintptr_t address, Named& named) {
    if (!g_tableTaken.load(std::memory_order_acquire))
        return false;
    const ObjectTable& table = g_table;
    for (int i = 0; i < table.count; ++i) {
        const LoadedObject& object = table.objects[i];
        if (address >= object.start && address < object.end) {
            named = Named{address - object.bias, &table.names[object.name]};
            return true;
        }
    }
    return false;
}

// An object loaded after the table was taken, from the loader's list and the object's own headers
// as mapped. A fault while they are read (an object going away meanwhile) leaves the frame unnamed.
bool findInLoaderList(uintptr_t address, Named& named) {
    if (g_loaderList == nullptr || g_loaderList->r_state != r_debug::RT_CONSISTENT)
        return false;
    sigjmp_buf escape;
    sigjmp_buf* const outer = g_escape;
    volatile bool found = false;
    if (sigsetjmp(escape, 1) == 0) {
        g_escape = &escape;
        int steps = 0;
        for (const link_map* object = g_loaderList->r_map; object != nullptr && !found && steps < 4096;
             object = object->l_next, ++steps) {
            if (object->l_name == nullptr || object->l_name[0] != '/')
                continue;
            // A shared object's first segment holds its ELF header and starts at its bias.
            const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(object->l_addr);
            if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
                header->e_phentsize != sizeof(ElfW(Phdr)) || header->e_phnum > 64)
                continue;
            const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(object->l_addr + header->e_phoff);
            for (int i = 0; i < header->e_phnum && !found; ++i) {
                const uintptr_t start = object->l_addr + segments[i].p_vaddr;
                found = segments[i].p_type == PT_LOAD && address >= start && address < start + segments[i].p_memsz;
            }
            if (found)
                named = Named{address - object->l_addr, object->l_name};
        }
    }
    g_escape = outer;
    return found;
}

// "[…] ERROR: Vontel 1.2.0 (345) ended on signal 11 (SIGSEGV, invalid memory access) at address 0x10
// in thread 4242 "QThread"; its stack:"
void addHeader(Line& line, int number, const siginfo_t* info, pid_t thread) {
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
}

// A frame's line with room to spare: the file's name is a path.
constexpr size_t kFrameRoom = PATH_MAX + 64;

// "    #3 0x1a2b3 in /usr/bin/vontel": the file and the address as the file has it, which is what
// addr2line takes.
void addFrame(Line& line, int index, uintptr_t address) {
    line.add("    #");
    line.addNumber((unsigned long)index);
    line.add(" 0x");
    Named named{};
    if (findInTable(address, named) || findInLoaderList(address, named)) {
        line.addNumber((unsigned long)named.offset, 0, 16);
        line.add(" in ");
        line.add(named.file);
    } else {
        line.addNumber((unsigned long)address, 0, 16);
    }
    line.add("\n");
}

struct Walk {
    Line* line;
    // The frame the signal interrupted: the frames before it are the handler's own.
    uintptr_t interrupted;
    bool reached;
    int written;
    // Frames beyond those written.
    bool cut;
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
    if (walk.written == kMaxFrames || walk.line->room - walk.line->length < kFrameRoom) {
        walk.cut = true;
        return _URC_END_OF_STACK;
    }
    // A return address is the instruction after the call: one byte back names the call's line.
    addFrame(*walk.line, walk.written++, exact ? address : address - 1);
    return _URC_NO_REASON;
}

_Unwind_Reason_Code stopAtOnce(_Unwind_Context*, void*) { return _URC_END_OF_STACK; }

// Frame #0 is where the signal came; the unwinder goes on from there, as far as it can read. A
// stack it cannot read (a frame pointer overwritten, a stack pointer gone wild) faults it, and the
// fault comes back here: the frames found so far stay.
void addStack(Line& line, void* context) {
    const uintptr_t interrupted = signalAddress(context);
    Walk walk{&line, interrupted, interrupted == 0, 0, false};
    if (interrupted != 0)
        addFrame(line, walk.written++, interrupted);
    sigjmp_buf escape;
    if (sigsetjmp(escape, 1) == 0) {
        g_escape = &escape;
        _Unwind_Backtrace(walkFrame, &walk);
        g_escape = nullptr;
        if (walk.cut) {
            line.add("    (the stack goes on beyond these ");
            line.addNumber((unsigned long)walk.written);
            line.add(" frames)\n");
        }
        return;
    }
    g_escape = nullptr;
    line.add("    (the rest of the stack could not be read)\n");
}

[[noreturn]] void endOn(int number) {
    // The default action now ends the program for real, with the exit status and core dump it
    // would have had.
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

void onBoundReached(int) { endOn(g_endingSignal); }

// From here on, the process ends within the bound, whatever the handler waits for.
void startTheBound(int number) {
    g_endingSignal = number;
    struct sigaction action{};
    action.sa_handler = onBoundReached;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    ::sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(kBoundSeconds);
}

// Another thread is writing its line: this one waits for the end that line ends in, and should it
// not come (the alarm taken by a thread that cannot run it), brings it.
[[noreturn]] void waitForTheEnd(int number) {
    timespec pause{0, 100 * 1000 * 1000};
    for (unsigned waited = 0; waited < (kBoundSeconds + 2) * 10; ++waited)
        ::nanosleep(&pause, nullptr);
    endOn(number);
}

void handle(int number, siginfo_t* info, void* context) {
    const pid_t self = currentThread();
    pid_t writer = 0;
    if (!g_writer.compare_exchange_strong(writer, self)) {
        if (writer != self)
            waitForTheEnd(number);
        // A fault in here: while the stack or the loader's list is read, that ends the reading;
        // elsewhere, the program.
        if (sigjmp_buf* escape = g_escape)
            siglongjmp(*escape, 1);
        endOn(number);
    }
    startTheBound(number);
    Line line{g_lineText, sizeof(g_lineText)};
    addHeader(line, number, info, self);
    addStack(line, context);
    // The log first: standard error may be a pipe nobody reads, where the write waits for the bound.
    // The log is opened anew, so one deleted and written again while the program ran is found.
    int log = g_logPath[0] ? ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode) : -1;
    if (log < 0 && (errno == EMFILE || errno == ENFILE) && g_reserveFd >= 0) {
        ::close(g_reserveFd);
        g_reserveFd = -1;
        log = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    }
    if (log >= 0) {
        writeAll(log, line.text, line.length);
        ::close(log);
    }
    writeAll(STDERR_FILENO, line.text, line.length);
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
    // From here on, a crash's line is this run's.
    VontelLog::beginRun();
    if (!isAvailable())
        return false;
    copyInto(g_logPath, sizeof(g_logPath), QFile::encodeName(VontelLog::logFilePath()));
    copyInto(g_version, sizeof(g_version), version.toUtf8().left(int(sizeof(g_version)) - 1));
    const ssize_t length = ::readlink("/proc/self/exe", g_programPath, sizeof(g_programPath) - 1);
    g_programPath[length > 0 ? length : 0] = '\0';
    if (g_reserveFd < 0)
        g_reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    // The unwinder's first call may take memory or locks: done here, never in the handler.
    _Unwind_Backtrace(stopAtOnce, nullptr);
    takeLoadedObjects();
    g_loaderList = findLoaderList();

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

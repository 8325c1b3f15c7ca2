#pragma once

#include <QString>

namespace vontel {

// A program ended by a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) leaves an error line
// in its log, and the same on standard error: first the signal, the thread and the program's
// version, then the stack a frame a line, as a file and an address in it (what addr2line takes),
// as far as it can be read, saying so where it is cut; the whole written at once. Then the signal
// takes its default action again, so the exit status and any core dump are what they would have
// been. A thread that fails while another writes its line waits for the end that line ends in;
// every thread has a stack of its own to run the handler on (AlternateSignalStacks), so an
// overflowed stack leaves its line too. The handler only does what is safe in a signal handler and
// takes no lock (files are named from a table of the loaded objects, not by asking the loader); what
// it needs is ready beforehand; and whatever it waits for, the process ends a few seconds on.
//
// A build with a sanitizer keeps its own handler, whose report says more: there install() only
// begins the log. Call install() once, early, on the main thread, before any other thread starts.
class FatalSignalLog {
public:
    // Whether this build installs the handler at all.
    static bool isAvailable();
    // Begins this run's log (VontelLog::beginRun), so a crash before the first log line is this
    // run's, and installs the handler for it; `version` names the build in its line. Called once the
    // program knows it is the one instance. False where the handler is not available.
    static bool install(const QString& version);

    FatalSignalLog() = delete;
};

} // namespace vontel

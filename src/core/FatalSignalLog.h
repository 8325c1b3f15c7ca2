#pragma once

namespace vontel {

// A program ended by a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) leaves an error line
// in its log, the signal and as much of the stack as can be written from a signal handler, and
// the same on standard error; then the signal takes its default action again, so the exit status
// and any core dump are what they would have been. The handler only does what is safe in a signal
// handler: the log's path and a spare descriptor are ready beforehand, and a log that cannot be
// opened then (no descriptor left) is written through that spare one.
//
// A build with a sanitizer keeps its own handler, whose report says more: there install() does
// nothing. Call install() once, early, on the main thread.
class FatalSignalLog {
public:
    // Whether this build installs the handler at all.
    static bool isAvailable();
    // Installs the handler for the log's present path; false where it is not available.
    static bool install();

    FatalSignalLog() = delete;
};

} // namespace vontel

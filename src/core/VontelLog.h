#pragma once

#include <QString>

namespace vontel {

// The program's only log: "~/.vontel.log", begun afresh by beginRun() or else the first call of each
// run, the previous run's kept as "~/.vontel.log.1".
// Safe to call from any thread; never reports failure to its caller.
class VontelLog {
public:
    static void log(const QString& message);

    // Begins this run's log now, unless it has begun: what is written from here on, a crash's line
    // before the first call included, is this run's. Only the one instance of the program may call
    // it; another leaves the running one's log alone.
    static void beginRun();

    // Where the log goes. Fixed at the first call unless a test redirects it.
    static QString logFilePath();

    // Points the log at another file and makes the next call the "first of the run" again.
    static void redirectForTesting(const QString& path);
};

} // namespace vontel

#pragma once

#include <QString>

namespace vontel {

// The program's only log: "~/.vontel.log", begun afresh by the first call of each run, the previous
// run's kept as "~/.vontel.log.1".
// Safe to call from any thread; never reports failure to its caller.
class VontelLog {
public:
    static void log(const QString& message);

    // Where the log goes. Fixed at the first call unless a test redirects it.
    static QString logFilePath();

    // Points the log at another file and makes the next call the "first of the run" again.
    static void redirectForTesting(const QString& path);
};

} // namespace vontel

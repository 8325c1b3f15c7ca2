#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace vontel::sanitizers {

// What the gate needs to know about the build.
struct LeakGateSettings {
    // Frames whose paths lie under it are ours.
    QString sourceRoot;
    // Where relative source paths start from: the build folder, as the compiler was given them.
    QString buildRoot;
    // LeakSanitizer suppressions for other projects' libraries, used unless the caller's
    // LSAN_OPTIONS name their own.
    QString suppressions;
};

// Runs a program with its output passed through, after ours so far. Returns its exit status, or
// nullopt (said on standard error) when it could not be run or crashed.
std::optional<int> runForwarded(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment);

// Runs a program that starts Qt WebEngine, passing its output through, with LeakSanitizer writing
// its report to a log instead of ending the program. Leaks of the web engine's own allocations are
// tolerated and counted; a leak whose allocation is ours or nobody's, and any other sanitizer
// report, is printed and fails the run. Returns the program's exit status, or 1 when the program
// succeeded but its log failed, or 1 when it could not be run or crashed.
int runLeakGated(const QString& program, const QStringList& arguments, QProcessEnvironment environment,
                 const LeakGateSettings& settings);

} // namespace vontel::sanitizers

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

// LeakSanitizer's exit code in a gated run. It ends the run with it after reporting leaks, and
// also when it fails itself ("LeakSanitizer has encountered a fatal error", "CHECK failed"), which
// leaves no leak list: a run that ends with it and left none failed.
inline constexpr int kSanitizerExitCode = 86;

// How a gated run went, as far as the gate can tell.
struct GatedRun {
    // The exit status of the process.
    int status = 0;
    // The status the program said it exited with (LeakGateStatus.h), if it said one.
    std::optional<int> ownStatus;
    // Whether the sanitizer logs hold at least one parsed leak.
    bool leakList = false;
    // Whether the logs hold no leak of ours or nobody's and no other sanitizer error.
    bool logsPass = true;
};

// The gate's exit status for a run: the program's own status where it failed, 1 where the logs
// failed or the sanitizer ended the run without a leak list, or where leaks ended it and the
// program did not say how it had ended; 0 otherwise.
int gatedStatus(const GatedRun& run);

// Runs a program that starts Qt WebEngine, passing its output through, with LeakSanitizer writing
// its report to a log. Leaks of the web engine's own allocations are tolerated and counted; a leak
// whose allocation is ours or nobody's, and any other sanitizer report, is printed and fails the
// run. Returns gatedStatus() of the run, or 1 when the program could not be run or crashed.
int runLeakGated(const QString& program, const QStringList& arguments, QProcessEnvironment environment,
                 const LeakGateSettings& settings);

} // namespace vontel::sanitizers

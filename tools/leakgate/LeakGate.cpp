/*
 * Starts a child program with sanitizer options added to its environment, waits for it, then
 * judges the run by its exit code, the sanitizer logs and the status the program wrote for itself.
 * runLeakGated gathers these in a GatedRun, logPasses judges each log with the functions of
 * LeakReport.h, and gatedStatus turns the record into one exit code. Logs and status file share a
 * temporary folder that is removed when runLeakGated returns, so they have to be read, and
 * failures printed, before that.
 */
#include "LeakGate.h"

#include "LeakGateStatus.h"
#include "LeakReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace vontel::sanitizers {

namespace {

// Reports a failure of the log on standard error: the whole log, so the stacks are there to read.
bool logPasses(const QString& log, const QString& name, const LeakGateSettings& settings, bool& leakList) {
    // Leaves before leakList is touched, so leaks that stand beside a sanitizer error do not count
    // as a leak list.
    if (holdsSanitizerError(log)) {
        std::fprintf(stderr, "leak gate: a sanitizer error in %s:\n%s\n", qPrintable(name), qPrintable(log));
        return false;
    }
    int tolerated = 0;
    QStringList failures;
    const QList<ReportedLeak> leaks = parseLeaks(log);
    leakList = leakList || !leaks.isEmpty();
    for (const ReportedLeak& leak : leaks) {
        switch (ownerOf(leak, settings.sourceRoot, settings.buildRoot)) {
        case LeakOwner::webEngine: ++tolerated; break;
        case LeakOwner::ours: failures << QStringLiteral("ours: ") + leak.header; break;
        case LeakOwner::other: failures << QStringLiteral("not the web engine's: ") + leak.header; break;
        }
    }
    if (tolerated > 0)
        std::fprintf(stderr, "leak gate: %d leaks of the web engine's own allocations tolerated in %s\n", tolerated,
                     qPrintable(name));
    if (failures.isEmpty())
        return true;
    std::fprintf(stderr, "leak gate: %lld leaks that are not the web engine's in %s:\n  %s\n%s\n",
                 qlonglong(failures.size()), qPrintable(name), qPrintable(failures.join(QStringLiteral("\n  "))),
                 qPrintable(log));
    return false;
}

// A missing file, an empty one and text that is no integer all give nullopt; the trailing newline
// is trimmed, so "3\n" reads as 3.
std::optional<int> readOwnStatus(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int status = file.readAll().trimmed().toInt(&ok);
    return ok ? std::optional(status) : std::nullopt;
}

} // namespace

// Exit code 3 stays 3 whatever the logs hold, and 0 with a failing log becomes 1. With 86 and a
// leak list, an own status of 5 gives 5, while an own status of 0 leaves the answer to the logs.
int gatedStatus(const GatedRun& run) {
    if (run.status != kSanitizerExitCode)
        return run.status != 0 ? run.status : (run.logsPass ? 0 : 1);
    if (!run.leakList || !run.ownStatus)
        return 1;
    if (*run.ownStatus != 0)
        return *run.ownStatus;
    return run.logsPass ? 0 : 1;
}

std::optional<int> runForwarded(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Our buffered output has to leave before the child writes to the same stream, or it would
    // appear after the child's.
    std::fflush(stdout);
    process.start();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return std::nullopt;
    }
    return process.exitCode();
}

int runLeakGated(const QString& program, const QStringList& arguments, QProcessEnvironment environment,
                 const LeakGateSettings& settings) {
    QTemporaryDir logs(QDir::tempPath() + QStringLiteral("/vontel-leak-gate-XXXXXX"));
    if (!logs.isValid()) {
        std::fprintf(stderr, "leak gate: cannot create a folder for the sanitizer logs\n");
        return 1;
    }
    // The sanitizer's own exit code tells its endings apart from the program's; the program says
    // its own status in a file of the log folder.
    QString options = environment.value(QStringLiteral("LSAN_OPTIONS"));
    // An LSAN_OPTIONS of "verbosity=1" grows to
    // "verbosity=1:suppressions=…:log_path=…:exitcode=86". The log path and exit code come last so
    // that they win over values the caller set.
    if (!options.contains(QLatin1String("suppressions=")) && !settings.suppressions.isEmpty())
        options += (options.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("suppressions=") +
                   settings.suppressions;
    options += (options.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("log_path=") +
               logs.filePath(QStringLiteral("sanitizer")) + QStringLiteral(":exitcode=%1").arg(kSanitizerExitCode);
    environment.insert(QStringLiteral("LSAN_OPTIONS"), options);
    const QString ownStatusFile = logs.filePath(QStringLiteral("status"));
    environment.insert(QString::fromLatin1(kOwnStatusVariable), ownStatusFile);

    const std::optional<int> status = runForwarded(program, arguments, environment);
    if (!status)
        return 1;

    GatedRun run{*status, readOwnStatus(ownStatusFile)};
    const QDir folder(logs.path());
    // The sanitizer appends a dot and the process id to log_path, so one run can leave several
    // logs; the pattern passes over the status file.
    for (const QString& name : folder.entryList({QStringLiteral("sanitizer.*")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "leak gate: cannot read %s\n", qPrintable(file.fileName()));
            run.logsPass = false;
            continue;
        }
        // logPasses stands left of && so that it runs for each readable log even after one has
        // failed; the other way round, later failures would go unprinted and their leaks would not
        // reach leakList.
        run.logsPass = logPasses(QString::fromLocal8Bit(file.readAll()), QFileInfo(program).fileName(), settings,
                                 run.leakList) &&
                       run.logsPass;
    }
    if (run.status == kSanitizerExitCode && !run.leakList)
        std::fprintf(stderr, "leak gate: the sanitizer ended %s without a leak report\n",
                     qPrintable(QFileInfo(program).fileName()));
    else if (run.status == kSanitizerExitCode && !run.ownStatus)
        std::fprintf(stderr, "leak gate: %s did not say its own exit status before the leak check\n",
                     qPrintable(QFileInfo(program).fileName()));
    return gatedStatus(run);
}

} // namespace vontel::sanitizers

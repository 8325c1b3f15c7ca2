// A process that ends on a fatal signal: its log keeps what it had and gains the error line with
// the signal and the stack, standard error shows the same, and the process still ends on that
// signal. A build with a sanitizer keeps the sanitizer's own report instead.
#include "core/FatalSignalLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <sys/wait.h>

namespace vontel {
namespace {

struct Crash {
    const char* name;
    const char* kind;
    int signal;
    const char* signalName;
    const char* origin;
};

void PrintTo(const Crash& crash, std::ostream* os) { *os << crash.name; }

class FatalSignalLogTest : public ::testing::TestWithParam<Crash> {};

struct Ended {
    int signal = 0;
    QString log;
    QString errors;
};

Ended runChild(const char* kind) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("vontel.log"));
    // Started by hand: QProcess reads a signal's end only as a crash, without the signal's number.
    int errors[2];
    EXPECT_EQ(::pipe(errors), 0);
    const QByteArray log = QFile::encodeName(logPath);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        ::execl(VONTEL_TEST_FATAL_SIGNAL_CHILD, VONTEL_TEST_FATAL_SIGNAL_CHILD, kind, log.constData(), nullptr);
        ::_exit(127);
    }
    ::close(errors[1]);
    QByteArray errorText;
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof(buffer))) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        errorText.append(buffer, n);
    }
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Ended ended;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    QFile file(logPath);
    if (file.open(QIODevice::ReadOnly))
        ended.log = QString::fromUtf8(file.readAll());
    ended.errors = QString::fromUtf8(errorText);
    return ended;
}

TEST_P(FatalSignalLogTest, LeavesTheSignalAndTheStackInTheLogAndEndsOnTheSignal) {
    if (!FatalSignalLog::isAvailable())
        GTEST_SKIP() << "a sanitizer build keeps the sanitizer's own handler";
    const Crash& crash = GetParam();
    const Ended ended = runChild(crash.kind);
    EXPECT_EQ(ended.signal, crash.signal) << ended.errors.toStdString();
    const QStringList lines = ended.log.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << ended.log.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] before the failure"))) << ended.log.toStdString();
    // The error line carries the log's time stamp, then the signal by number and name.
    const QRegularExpression errorLine(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] ERROR: Vontel ended on )"
                                                      R"(signal %1 \(%2, )")
                                           .arg(crash.signal)
                                           .arg(QString::fromLatin1(crash.signalName)));
    EXPECT_TRUE(errorLine.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // A fault says where; a signal sent by the program itself (raise, abort) says who sent it.
    EXPECT_TRUE(lines[1].contains(QString::fromLatin1(crash.origin))) << lines[1].toStdString();
    // The stack names the function that failed and the program it is in.
    EXPECT_TRUE(ended.log.contains(QStringLiteral("fatal_signal_child"))) << ended.log.toStdString();
    EXPECT_TRUE(ended.errors.contains(lines[1])) << ended.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalLogTest,
                         ::testing::Values(Crash{"InvalidAccess", "segv", SIGSEGV, "SIGSEGV", "at address 0x10;"},
                                           Crash{"DivisionByZero", "fpe", SIGFPE, "SIGFPE", "error);"},
                                           Crash{"Trap", "ill", SIGILL, "SIGILL", "instruction);"},
                                           Crash{"Abort", "abort", SIGABRT, "SIGABRT", "sent by process"},
                                           Crash{"BusError", "bus", SIGBUS, "SIGBUS", "sent by process"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FatalSignalLogSanitizedTest, TheSanitizersOwnReportStaysWhereItRuns) {
    if (FatalSignalLog::isAvailable())
        GTEST_SKIP() << "a build without a sanitizer";
    const Ended ended = runChild("segv");
    EXPECT_TRUE(ended.errors.contains(QStringLiteral("AddressSanitizer: SEGV"))) << ended.errors.toStdString();
    EXPECT_FALSE(ended.log.contains(QStringLiteral("ERROR: Vontel ended on signal"))) << ended.log.toStdString();
}

} // namespace
} // namespace vontel

// A process that ends on a fatal signal: its log keeps what it had and gains the error line with
// the signal, the thread and the version, then the stack, a frame a line that addr2line turns into
// a function; standard error shows the same, the process still ends on that signal, and the line is
// still there after the program has started again. A build with a sanitizer keeps the sanitizer's
// own report instead.
#include "core/FatalSignalLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <QElapsedTimer>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vontel {
namespace {

struct Crash {
    const char* name;
    const char* kind;
    int signal;
    const char* signalName;
    // What the line says of where the signal came from, and in which thread.
    const char* origin;
    const char* thread;
    // Functions of the child that addr2line finds among the frames (a part of the name: the
    // compiler may have split or cloned them).
    QStringList functions;
};

void PrintTo(const Crash& crash, std::ostream* os) { *os << crash.name; }

struct Ended {
    int signal = 0;
    int exitCode = -1;
    // Still running when the test gave up on it (and killed it).
    bool hung = false;
    QString log;
    QString errors;
};

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Far beyond the few seconds the handler may take at most: a child still running then hangs.
constexpr qint64 kChildTimeoutMs = 30000;

// `readErrors` false leaves the child's standard error unread until it has ended.
Ended runChild(const char* kind, const QString& logPath, bool readErrors = true) {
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
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    QByteArray errorText;
    const auto readErrorsNow = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(errors[0], buffer, sizeof(buffer))) > 0;)
            errorText.append(buffer, n);
    };
    Ended ended;
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd readable{errors[0], POLLIN, 0};
        ::poll(&readable, readErrors ? 1 : 0, 20);
        if (readErrors)
            readErrorsNow();
        if (::waitpid(child, &status, WNOHANG) == child)
            break;
        if (clock.elapsed() > kChildTimeoutMs) {
            ended.hung = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
    }
    readErrorsNow();
    ::close(errors[0]);
    ended.signal = WIFSIGNALED(status) && !ended.hung ? WTERMSIG(status) : 0;
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.log = fileText(logPath);
    ended.errors = QString::fromUtf8(errorText);
    return ended;
}

// The functions addr2line names for the frames of the log's stack, run as the README says.
QStringList functionsOf(const QString& log) {
    static const QRegularExpression frame(QStringLiteral(R"(^    #\d+ (0x[0-9a-f]+) in (/\S+)$)"),
                                          QRegularExpression::MultilineOption);
    QMap<QString, QStringList> addressesByFile;
    for (auto match = frame.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch each = match.next();
        addressesByFile[each.captured(2)] << each.captured(1);
    }
    QStringList functions;
    for (auto file = addressesByFile.cbegin(); file != addressesByFile.cend(); ++file) {
        QProcess addr2line;
        addr2line.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"),
                                                                 QStringLiteral("-e"), file.key()} +
                                                         file.value());
        if (!addr2line.waitForFinished(30000))
            continue;
        const QStringList lines = QString::fromUtf8(addr2line.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Two lines a frame: the function, then its file and line.
        for (int i = 0; i + 1 < lines.size(); i += 2)
            functions << lines[i];
    }
    return functions;
}

class FatalSignalLogTest : public ::testing::TestWithParam<Crash> {
protected:
    void SetUp() override {
        if (!FatalSignalLog::isAvailable())
            GTEST_SKIP() << "a sanitizer build keeps the sanitizer's own handler";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    QString logPath = dir.filePath(QStringLiteral("vontel.log"));
};

TEST_P(FatalSignalLogTest, LeavesTheSignalTheThreadAndTheStackInTheLogAndEndsOnTheSignal) {
    const Crash& crash = GetParam();
    const Ended ended = runChild(crash.kind, logPath);
    ASSERT_FALSE(ended.hung) << ended.log.toStdString();
    EXPECT_EQ(ended.signal, crash.signal) << ended.errors.toStdString();
    const QStringList lines = ended.log.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << ended.log.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] before the failure"))) << ended.log.toStdString();
    // The error line carries the log's time stamp, the version, then the signal by number and name.
    const QRegularExpression errorLine(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] ERROR: Vontel 9\.8\.7 \(654\) )"
                                                      R"(ended on signal %1 \(%2, )")
                                           .arg(crash.signal)
                                           .arg(QString::fromLatin1(crash.signalName)));
    EXPECT_TRUE(errorLine.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // A fault says where; a signal sent by the program itself (raise, abort) says who sent it.
    EXPECT_TRUE(lines[1].contains(QString::fromLatin1(crash.origin))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromLatin1(crash.thread))) << lines[1].toStdString();
    // One line, however many threads failed.
    EXPECT_EQ(ended.log.count(QStringLiteral("ERROR: Vontel")), 1) << ended.log.toStdString();
    const QStringList functions = functionsOf(ended.log);
    for (const QString& function : crash.functions)
        EXPECT_FALSE(functions.filter(QRegularExpression(QStringLiteral("\\b%1\\b").arg(function))).isEmpty())
            << function.toStdString() << " in\n"
            << ended.log.toStdString();
    EXPECT_TRUE(ended.errors.contains(lines[1])) << ended.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FatalSignalLogTest,
    ::testing::Values(
        Crash{"InvalidAccess", "segv", SIGSEGV, "SIGSEGV", "at address 0x10 in", "in the main thread",
              {QStringLiteral("failInADeepFunction"), QStringLiteral("main")}},
        Crash{"DivisionByZero", "fpe", SIGFPE, "SIGFPE", "error) in", "in the main thread",
              {QStringLiteral("failInADeepFunction"), QStringLiteral("main")}},
        Crash{"Trap", "ill", SIGILL, "SIGILL", "instruction) in", "in the main thread",
              {QStringLiteral("failInADeepFunction"), QStringLiteral("main")}},
        Crash{"Abort", "abort", SIGABRT, "SIGABRT", "sent by process", "in the main thread",
              {QStringLiteral("failInADeepFunction"), QStringLiteral("main")}},
        Crash{"BusError", "bus", SIGBUS, "SIGBUS", "sent by process", "in the main thread",
              {QStringLiteral("failInADeepFunction"), QStringLiteral("main")}},
        Crash{"StackOverflow", "overflow", SIGSEGV, "SIGSEGV", "at address 0x", "in the main thread",
              {QStringLiteral("overflowTheStack")}},
        Crash{"StackOverflowOnAnotherThread", "overflow-thread", SIGSEGV, "SIGSEGV", "at address 0x",
              "in thread ", {QStringLiteral("overflowTheStack")}},
        Crash{"StackOverflowOnAQtThread", "overflow-qthread", SIGSEGV, "SIGSEGV", "at address 0x",
              "in thread ", {QStringLiteral("overflowTheStack")}},
        // The place of the fault is written before the stack is read, which fails here.
        Crash{"CorruptFramePointer", "frame", SIGSEGV, "SIGSEGV", "at address 0x20 in", "in the main thread",
              {QStringLiteral("vontelCorruptTheFramePointerAndFail")}},
        // The second waits for the first's line, whole to its thread's start.
        Crash{"TwoThreadsAtOnce", "two-threads", SIGSEGV, "SIGSEGV", "at address 0x10 in", "in thread ",
              {QStringLiteral("failTogether"),
               QStringLiteral("startFailingTogether")}},
        // Inside dlopen, which holds the loader's lock while the library's constructor runs: the
        // library came after the handler, and its frames are named all the same.
        Crash{"InALibrarysConstructor", "fail-while-loading", SIGSEGV, "SIGSEGV", "at address 0x10 in",
              "in the main thread", {QStringLiteral("vontelTestFailWhileLoading"), QStringLiteral("main")}},
        // A thread holding a lock that the constructor of a library being loaded waits for.
        Crash{"HoldingALockWhileAnotherThreadLoads", "fail-holding-lock-during-load", SIGSEGV, "SIGSEGV",
              "at address 0x10 in", "in thread ", {QStringLiteral("failHoldingALock")}},
        // A constructor and another thread at the same moment: either may write the line.
        Crash{"InALibrarysConstructorAndAnotherThreadAtOnce", "fail-while-loading-and-thread", SIGSEGV,
              "SIGSEGV", "at address 0x10 in", " thread", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FatalSignalLogTest, TheLineOfAThreadOtherThanTheMainOneNamesIt) {
    const Ended ended = runChild("overflow-thread", logPath);
    EXPECT_TRUE(ended.log.contains(QRegularExpression(QStringLiteral(R"(in thread \d+ "overflowing"; its stack:)"))))
        << ended.log.toStdString();
}

// The header, then its frames a line each: one block, however busy the other threads' logging.
TEST_F(FatalSignalLogTest, TheLineIsWholeWhileOtherThreadsLog) {
    // Three runs: a line written a piece at a time is cut by the others' lines in about every other.
    for (int run = 0; run < 3; ++run) {
        const Ended ended = runChild("fail-while-logging", logPath);
        ASSERT_FALSE(ended.hung);
        EXPECT_EQ(ended.signal, SIGSEGV);
        const QStringList lines = ended.log.split(QLatin1Char('\n'));
        const auto header = std::find_if(lines.begin(), lines.end(),
                                         [](const QString& line) { return line.contains(QStringLiteral("ERROR: Vontel")); });
        ASSERT_NE(header, lines.end()) << ended.log.toStdString();
        static const QRegularExpression frameLine(QStringLiteral(R"(^    #(\d+) 0x[0-9a-f]+ in /)"));
        int frames = 0;
        for (auto line = header + 1; line != lines.end(); ++line) {
            const QRegularExpressionMatch frame = frameLine.match(*line);
            if (!frame.hasMatch())
                break;
            EXPECT_EQ(frame.captured(1).toInt(), frames) << ended.log.toStdString();
            ++frames;
        }
        // failDeep's 31 frames, main's and the C library's.
        EXPECT_GE(frames, 33) << header->toStdString();
        // No frame line anywhere else.
        EXPECT_EQ(ended.log.count(QRegularExpression(QStringLiteral(R"(^    #\d+ )"),
                                                     QRegularExpression::MultilineOption)),
                  frames);
    }
}

// However stuck the handler's output, the process ends on its signal within a few seconds.
TEST_F(FatalSignalLogTest, AStuckStandardErrorStillEndsTheProcessOnItsSignal) {
    const Ended ended = runChild("fail-with-standard-error-full", logPath, false);
    ASSERT_FALSE(ended.hung);
    EXPECT_EQ(ended.signal, SIGSEGV);
    // The log is written first: it has the whole line.
    EXPECT_EQ(ended.log.count(QStringLiteral("ERROR: Vontel")), 1) << ended.log.toStdString();
    EXPECT_FALSE(functionsOf(ended.log).filter(QStringLiteral("failInADeepFunction")).isEmpty())
        << ended.log.toStdString();
}

// An overflowed stack has thousands of frames: the line says it shows only the first.
TEST_F(FatalSignalLogTest, AStackCutShortSaysSo) {
    const Ended ended = runChild("overflow", logPath);
    EXPECT_TRUE(ended.log.contains(QRegularExpression(QStringLiteral(R"(\n    #63 [^\n]*\n    \(the stack goes on )"))))
        << ended.log.toStdString();
    const Ended whole = runChild("segv", logPath);
    EXPECT_FALSE(whole.log.contains(QStringLiteral("the stack goes on"))) << whole.log.toStdString();
}

// A crash before the run's first line is this run's: the previous run's log is kept as it was.
TEST_F(FatalSignalLogTest, ACrashBeforeTheFirstLogLineIsInThisRunsLog) {
    {
        QFile previous(logPath);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("[2026-01-01T00:00:00Z] Start-up finished\n");
    }
    const Ended ended = runChild("first", logPath);
    EXPECT_EQ(ended.signal, SIGSEGV);
    EXPECT_EQ(fileText(logPath + QStringLiteral(".1")), QStringLiteral("[2026-01-01T00:00:00Z] Start-up finished\n"));
    EXPECT_TRUE(ended.log.startsWith(QLatin1Char('['))) << ended.log.toStdString();
    EXPECT_TRUE(ended.log.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("ERROR: Vontel")))
        << ended.log.toStdString();
}

TEST_F(FatalSignalLogTest, TheLineSurvivesTheNextStart) {
    const Ended crashed = runChild("segv", logPath);
    ASSERT_TRUE(crashed.log.contains(QStringLiteral("ERROR: Vontel"))) << crashed.log.toStdString();
    const Ended restarted = runChild("none", logPath);
    EXPECT_EQ(restarted.signal, 0);
    EXPECT_EQ(restarted.log.count(QLatin1Char('\n')), 1) << restarted.log.toStdString();
    EXPECT_EQ(fileText(logPath + QStringLiteral(".1")), crashed.log);
}

// Threads started while a library loads run at once: a constructor that waits for its own thread
// does not wait for good. So in every build.
TEST(FatalSignalLogLoadTest, ALibraryWhoseConstructorStartsAThreadAndWaitsForItLoads) {
    QTemporaryDir dir;
    const Ended ended = runChild("load-joins-thread", dir.filePath(QStringLiteral("vontel.log")));
    EXPECT_FALSE(ended.hung);
    EXPECT_EQ(ended.exitCode, 0) << ended.errors.toStdString();
}

TEST(FatalSignalLogLoadTest, AThreadsSignalStackGoesWithTheThread) {
    QTemporaryDir dir;
    const Ended ended = runChild("threads-come-and-go", dir.filePath(QStringLiteral("vontel.log")));
    EXPECT_EQ(ended.exitCode, 0) << "4: the stacks of ended threads are still mapped";
}

TEST(FatalSignalLogSanitizedTest, TheSanitizersOwnReportStaysWhereItRuns) {
    if (FatalSignalLog::isAvailable())
        GTEST_SKIP() << "a build without a sanitizer";
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("vontel.log"));
    const Ended ended = runChild("segv", logPath);
    EXPECT_TRUE(ended.errors.contains(QStringLiteral("AddressSanitizer: SEGV"))) << ended.errors.toStdString();
    EXPECT_FALSE(ended.log.contains(QStringLiteral("ERROR: Vontel"))) << ended.log.toStdString();
}

} // namespace
} // namespace vontel

// The program a test starts never outlives the test: one left running keeps its global shortcuts,
// which the next test's program then cannot take, and the output it inherited keeps ctest waiting.
#include "DesktopClients.h"
#include "ProcessState.h"
#include "VontelProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

// The program's home, where the dying test also leaves the program's id for the test that watches it:
// named after the watcher, which is the dying one's parent.
QString programHome(pid_t watcher) { return QDir::temp().filePath(QStringLiteral("vontel-left-program-%1").arg(watcher)); }

const QString kIdFile = QStringLiteral("program-id");

// A test that dies on the spot runs no teardown: a sanitizer's report, a crash, ctest's time-out.
TEST(VontelProcessDeathTest, TheProgramEndsWithATestThatDiesWithoutItsTeardown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QDir home(programHome(getpid()));
    home.removeRecursively();
    EXPECT_DEATH(
        {
            // Only the program, not the pipe to the watching test it would inherit, may keep that
            // test waiting.
            for (int fd = 3; fd < 1024; ++fd)
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            const QDir left(programHome(getppid()));
            left.mkpath(QStringLiteral("."));
            // Never destroyed: the test dies first.
            auto* program = new VontelProcess(left.path());
            program->start();
            QFile file(left.filePath(kIdFile));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::number(program->processId()));
            file.close();
            std::abort();
        },
        "");
    QFile file(home.filePath(kIdFile));
    const qint64 pid = file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
    ASSERT_GT(pid, 0);
    const bool ended = eventually([&] { return test::processEnded(pid); }, 15s);
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(ended) << "the program went on running after the test that started it died";
    home.removeRecursively();
}

} // namespace
} // namespace vontel::test

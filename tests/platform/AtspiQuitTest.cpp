// Quitting while the accessibility thread waits on the session bus: the process ends cleanly.
#include "platform/atspi/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>
#include <vector>

using namespace vontel::platform;

namespace {

constexpr char kChildSwitch[] = "VONTEL_TEST_QUIT_WHILE_ASKING";

// A session bus of our own, with an accessibility bus launcher that answers late.
class SlowBus {
public:
    ~SlowBus() {
        for (QProcess* process : {&m_launcher, &m_bus}) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_launcher.setProcessEnvironment(env);
        m_launcher.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VONTEL_TEST_SLOW_ACCESSIBILITY_BUS),
                                                              QStringLiteral("5000")});
        return m_launcher.waitForReadyRead(5000) && m_launcher.readLine().startsWith("ready");
    }

    QString address() const { return m_address; }

private:
    QProcess m_bus;
    QProcess m_launcher;
    QString m_address;
};

} // namespace

// Run by the test below in a process of its own: asks whether accessibility is on, and ends a few
// milliseconds later, while the question is out.
TEST(AtspiQuitTest, AsksAndEndsWhileTheQuestionIsOut) {
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP() << "run by QuittingWhileTheBusIsAskedEndsTheProcessCleanly";
    auto accessibility = std::make_shared<AtspiAccessibility>();
    accessibility->post([accessibility] { accessibility->isTrusted(); });
    QThread::msleep(qEnvironmentVariableIntValue(kChildSwitch) - 1);
}

// The end of a process races the thread's first use of the session bus: many ends, a few milliseconds
// apart, meet it.
TEST(AtspiQuitTest, QuittingWhileTheBusIsAskedEndsTheProcessCleanly) {
    if (!qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP();
    SlowBus bus;
    ASSERT_TRUE(bus.start()) << "no private session bus";
    constexpr int kRounds = 80;
    constexpr int kAtOnce = 8;
    for (int first = 0; first < kRounds; first += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int round = first; round < first + kAtOnce; ++round) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
            env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
            env.insert(QString::fromLatin1(kChildSwitch), QString::number(1 + round % 5));
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(env);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->setStandardOutputFile(QProcess::nullDevice());
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=AtspiQuitTest.AsksAndEndsWhileTheQuestionIsOut")});
            children.push_back(std::move(child));
        }
        for (const auto& child : children) {
            ASSERT_TRUE(child->waitForFinished(10000));
            EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << "a process crashed as it ended";
            EXPECT_EQ(child->exitCode(), 0);
        }
    }
}

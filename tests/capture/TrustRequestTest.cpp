// The trust request against a session bus of the test's own, whose accessibility bus service takes its
// time to answer: the accessibility reader takes it while the main thread goes on, and a trust read asked
// afterwards sees the request.
#include "capture/AccessibilityReaderClient.h"

#include "platform/reader/AccessibilityReaderProcess.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeWindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vontel;
using namespace vontel::platform;
using namespace std::chrono_literals;

namespace {

const QString kConnectionName = QStringLiteral("vontel-slow-accessibility-bus");
// Slow, yet within the program's time-out for a bus call, so a caller that waits gets the answer.
constexpr auto kAnswerDelay = 300ms;
constexpr auto kTick = 10ms;

// The accessibility bus launcher's service (org.a11y.Bus at /org/a11y/bus): the bus's address and the
// org.a11y.Status property IsEnabled, whose change it answers only after kAnswerDelay. It lives on a
// thread of its own, never the main thread.
class SlowAccessibilityBus : public QDBusVirtualObject {
public:
    std::atomic<bool> enabled = false;
    std::atomic<int> changesAnswered = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply;
        if (message.member() == QLatin1String("GetAddress")) {
            // Nothing listens there: the library finds no bus to read.
            reply = message.createReply(QVariant(QStringLiteral("unix:path=/nonexistent/vontel-test-a11y")));
        } else if (message.member() == QLatin1String("Get")) {
            reply = message.createReply(QVariant::fromValue(QDBusVariant(enabled.load())));
        } else if (message.member() == QLatin1String("Set") && message.arguments().size() == 3) {
            std::this_thread::sleep_for(kAnswerDelay);
            enabled = message.arguments().at(2).value<QDBusVariant>().variant().toBool();
            ++changesAnswered;
            reply = message.createReply();
        } else {
            return false;
        }
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

class TrustRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_busThread.start();
        m_bus.moveToThread(&m_busThread);
        // The process's session bus becomes a daemon of the test's own before anything has used it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:dir=") + m_folder.path()});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        while (!m_daemon.canReadLine() && waited.elapsed() < 10000)
            m_daemon.waitForReadyRead(100);
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/vontel-test-a11y");

        QDBusConnection service = QDBusConnection::connectToBus(address, kConnectionName);
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &m_bus));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));
        // The program's connection must be the one on this daemon.
        ASSERT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.a11y.Bus")).value(),
                  service.baseService());
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(kConnectionName);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
        QThread* const here = QThread::currentThread();
        QMetaObject::invokeMethod(&m_bus, [this, here] { m_bus.moveToThread(here); }, Qt::BlockingQueuedConnection);
        m_busThread.quit();
        m_busThread.wait();
    }

    // Runs the event loop until condition holds, or for 10 s.
    static bool eventually(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QThread m_busThread;
    SlowAccessibilityBus m_bus;
};

TEST_F(TrustRequestTest, TheMainThreadGoesOnWhileTheBusTakesTheRequestAndAReadAfterItSeesIt) {
    // Started now, into the environment that names the test's bus.
    AccessibilityReaderProcess reader(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    FakeWindowManager windows;
    FakeScreenInfo screens;
    AccessibilityReaderClient service(reader, windows, screens);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(kTick);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    service.requestTrust();
    // The bus has not answered yet: the request went without waiting for it.
    EXPECT_EQ(m_bus.changesAnswered.load(), 0);
    // A read asked at once still finds what the request changed.
    std::optional<bool> trusted;
    QObject context;
    service.readTrust(&context, [&trusted](bool value) { trusted = value; });
    int ticksWhileAnswering = -1;
    ASSERT_TRUE(eventually([&] {
        if (m_bus.changesAnswered.load() > 0 && ticksWhileAnswering < 0)
            ticksWhileAnswering = ticks;
        return trusted.has_value();
    }));
    EXPECT_GE(ticksWhileAnswering, 3) << "the main thread's timer stopped while the bus took the request";
    EXPECT_TRUE(*trusted);
    EXPECT_TRUE(service.isTrusted());
    EXPECT_EQ(m_bus.changesAnswered.load(), 1);
}

} // namespace

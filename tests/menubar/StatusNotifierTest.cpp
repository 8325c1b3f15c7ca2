// The status item with a StatusNotifierWatcher on the session bus. Its own program: Qt settles
// once per process whether the D-Bus tray exists, so it cannot share one with the X tray's tests.
#include "StatusItemFixture.h"

#include "LogCapture.h"
#include "menubar/MenuBarController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

#include <atomic>

namespace vontel::test {
namespace {

using menubar::MenuBarController;

// A StatusNotifierWatcher on the session bus, on a connection and a thread of its own (the program
// asks it with blocking calls from the main thread). It records the items that register and can
// say that a host has registered.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    // Serves as both the bus name and the interface of the signal sent in registerHost(), so it
    // must match the Q_CLASSINFO above.
    static constexpr const char* kService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kPath = "/StatusNotifierWatcher";

    explicit FakeStatusNotifierWatcher(bool hostRegistered) : m_hostRegistered(hostRegistered) {
        m_thread.start();
        // From here on, queued calls and D-Bus requests for this object run on m_thread. The
        // QThread member itself stays with the creating thread, which starts and stops it.
        moveToThread(&m_thread);
    }
    ~FakeStatusNotifierWatcher() override {
        // Runs on the watcher's thread because an object can only be moved away by the thread it
        // lives in, and it must finish before that thread quits. Disconnecting by name also lets
        // the next watcher open a new connection under the same name. Calling this from the
        // watcher's own thread would deadlock.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_connection.unregisterService(QString::fromLatin1(kService));
                QDBusConnection::disconnectFromBus(m_connection.name());
                moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Takes the watcher's name on the bus; false when that fails.
    bool start() {
        bool started = false;
        QMetaObject::invokeMethod(
            this,
            [this, &started] {
                m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QStringLiteral("fake-status-notifier-watcher"));
                // The object is exported before the name is claimed, so whoever reacts to the name
                // appearing can already call it. If the export fails, the name is not requested.
                started = m_connection.registerObject(QString::fromLatin1(kPath), this,
                                                      QDBusConnection::ExportAllContents) &&
                          m_connection.registerService(QString::fromLatin1(kService));
            },
            Qt::BlockingQueuedConnection);
        return started;
    }

    void registerHost() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Set before the signal goes out, so a client that reads the property in response
                // gets true.
                m_hostRegistered = true;
                m_connection.send(QDBusMessage::createSignal(QString::fromLatin1(kPath),
                                                             QString::fromLatin1(kService),
                                                             QStringLiteral("StatusNotifierHostRegistered")));
            },
            Qt::BlockingQueuedConnection);
    }

    // Returns a copy taken under the lock, because the main thread reads the list while the
    // watcher's thread may be appending to it.
    QStringList items() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    bool isHostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }

public slots:
    // Qt exports slots under their C++ names, so this spelling is the D-Bus method name that icons
    // call.
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&m_mutex);
        m_items << service;
    }
    // Accepts the call but leaves the host flag alone; that changes only through registerHost().
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QThread m_thread;
    // Assigned in start(). QDBusConnection has no default constructor, so it has to be given a
    // name here.
    QDBusConnection m_connection{QString()};
    mutable QMutex m_mutex;
    QStringList m_items;
    std::atomic<bool> m_hostRegistered;
};

// The controller exists before the watcher in both rounds. In the first, the watcher already
// reports a host when its name appears; in the second, the name alone must not bring an icon, and
// registerHost() must.
TEST_F(StatusItemTest, AStatusNotifierWatcherThatStartsLaterGetsTheIconOnceItHasAHost) {
    struct Case {
        const char* name;
        bool hostAtStart;
    };
    for (const Case c : {Case{"with its host", true}, Case{"host registering afterwards", false}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MenuBarController controller(state(), *updater, {.shortcuts = &shortcuts, .quit = {}});
        // Also shows in the second round that the first round's watcher has left the bus.
        ASSERT_EQ(controller.statusItem(), nullptr) << "a tray host runs on the test session";

        FakeStatusNotifierWatcher watcher(c.hostAtStart);
        ASSERT_TRUE(watcher.start()) << "the watcher's name is taken on the session bus";
        if (!c.hostAtStart) {
            // Gives the controller time to see the watcher and wrongly make an icon; checking at
            // once would pass without proving anything.
            QTest::qWait(300);
            EXPECT_EQ(controller.statusItem(), nullptr) << "an icon before any host";
            watcher.registerHost();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.statusItem() != nullptr; }, 5000))
            << "the watcher's arrival went unnoticed";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, 5000))
            << "the icon did not register with the watcher";
        // Announces a host again while the icon exists. The count must stay at 1 after the event
        // loop has had 100 ms to deliver the signal, so a repeated announcement is not treated as
        // a new tray.
        watcher.registerHost();
        QTest::qWait(100);
        EXPECT_EQ(log.lines().filter("A system tray appeared").size(), 1);
    }
}

} // namespace
} // namespace vontel::test

#include "StatusNotifierTest.moc"

/*
 * Tells whether the desktop has somewhere to show a tray icon, combining an XEmbed tray's owner
 * with the StatusNotifierWatcher's answer over D-Bus. Changes from either source end in refresh(),
 * which recomputes the combined state and emits availableChanged only when it flips. The answer is
 * cached, so isAvailable() makes no bus call.
 */
#include "platform/TrayHost.h"

#include "platform/x11/X11SystemTray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace vontel::platform {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher answers at once; one that hangs must not hold up the start.
constexpr int kWatcherTimeoutMs = 1000;

// The desktop's tray hosts: an XEmbed tray on our X screen, or a StatusNotifierWatcher that has a
// host registered.
class DesktopTrayHost : public TrayHost {
    Q_OBJECT
public:
    DesktopTrayHost() {
        // On other platforms m_systemTray stays null, which computeAvailable() allows for.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_systemTray = new X11SystemTray(this);
            connect(m_systemTray, &X11SystemTray::ownerChanged, this, &DesktopTrayHost::refresh);
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            auto* watcher = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopTrayHost::readWatcher);
            // This overload finds its slot by name at run time, so readWatcher() has to stay a
            // declared slot with this signature.
            bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"),
                        this, SLOT(readWatcher()));
            // Read after subscribing, so a host that registers in between is still noticed.
            readWatcher();
        }
        // Needed when there is no session bus: readWatcher() has not run then, and an XEmbed tray
        // would go unreported.
        m_available = computeAvailable();
    }

    bool isAvailable() const override { return m_available; }

private slots:
    void readWatcher() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bool registered = false;
        // Asking the bus first avoids a blocking call to a name that nobody owns.
        if (bus.interface() && bus.interface()->isServiceRegistered(kWatcherService)) {
            QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
            const QDBusMessage reply = bus.call(get, QDBus::Block, kWatcherTimeoutMs);
            // Get returns its value wrapped in a D-Bus variant, hence the double unpacking. An
            // error or a timeout leaves the host counted as absent.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                registered = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
        }
        m_statusNotifierHost = registered;
        refresh();
    }

private:
    bool computeAvailable() const { return (m_systemTray && m_systemTray->hasOwner()) || m_statusNotifierHost; }

    void refresh() {
        const bool available = computeAvailable();
        // A second kind of host appearing while one is already there changes nothing for
        // listeners, so no signal is sent.
        if (available == m_available)
            return;
        m_available = available;
        emit availableChanged(available);
    }

    X11SystemTray* m_systemTray = nullptr;
    bool m_statusNotifierHost = false;
    bool m_available = false;
};

} // namespace

std::unique_ptr<TrayHost> TrayHost::create() { return std::make_unique<DesktopTrayHost>(); }

} // namespace vontel::platform

#include "TrayHost.moc"

/*
 * Answers settings lookups over the session bus from an in-memory table. The constructor puts the
 * object and then the service name on a named connection, set fills the table and emits the change
 * signal, and Read serves bus callers from that table.
 */
#include "FakeSettingsPortal.h"

namespace vontel::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kConnectionName = QStringLiteral("vontel-fake-settings-portal");

// The line feed keeps pairs apart that plain joining would merge, such as "a" with "bc" and "ab"
// with "c".
QString slot(const QString& group, const QString& key) { return group + QLatin1Char('\n') + key; }

} // namespace

FakeSettingsPortal::FakeSettingsPortal()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)) {
    qRegisterMetaType<QDBusVariant>();
    // Stops at the first failure, and claims the name last so that whoever sees it finds the
    // object already there.
    m_registered = m_bus.isConnected() &&
                   m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                   m_bus.registerService(kService);
}

FakeSettingsPortal::~FakeSettingsPortal() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnectionName);
}

void FakeSettingsPortal::set(const QString& group, const QString& key, const QVariant& value) {
    m_values.insert(slot(group, key), value);
    emit SettingChanged(group, key, QDBusVariant(value));
}

QDBusVariant FakeSettingsPortal::Read(const QString& group, const QString& key) {
    const auto found = m_values.constFind(slot(group, key));
    if (found == m_values.constEnd()) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}

} // namespace vontel::test

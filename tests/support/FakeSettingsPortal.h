#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

namespace vontel::test {

// The freedesktop settings portal's Settings interface on the session bus, over a connection of
// its own so the program under test reaches it through the bus daemon like the real one. Read
// answers a variant inside a variant, as the portal does; unknown keys answer NotFound.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    FakeSettingsPortal();
    ~FakeSettingsPortal() override;

    bool isRegistered() const { return m_registered; }
    // Stores the value and announces it with SettingChanged.
    void set(const QString& group, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QHash<QString, QVariant> m_values;
};

} // namespace vontel::test

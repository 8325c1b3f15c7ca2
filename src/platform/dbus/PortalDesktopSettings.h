#pragma once

#include "platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>

namespace vontel::platform {

// The freedesktop settings portal on the session bus: "color-scheme" of
// org.freedesktop.appearance and GNOME's "enable-animations". Read once asynchronously, then
// followed through SettingChanged; a portal that is missing or lacks a key says nothing about it.
class PortalDesktopSettings : public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalDesktopSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    DesktopPreferences preferences() const override { return m_preferences; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    DesktopPreferences m_preferences;
};

} // namespace vontel::platform

/*
 * Keeps a cached set of desktop preferences in step with the settings portal. The constructor
 * subscribes to the change signal and then sends one asynchronous read per setting; replies and
 * signals both end in apply(), which strips the variant wrapping, updates one field and announces
 * only a real difference. On a bus that is not connected nothing is asked, and the preferences
 * keep their initial values.
 */
#include "platform/dbus/PortalDesktopSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vontel::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr uint kPreferDark = 1;
constexpr uint kPreferLight = 2;

// Read answers a variant inside a variant; later portals and the signal carry one level.
QVariant unwrapped(QVariant value) {
    // A 1 inside two variants takes two turns and comes out as a plain uint. The bound ends the
    // loop on deeper nesting; what is still wrapped then fails the type checks in apply().
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QDBusConnection bus, QObject* parent)
    : DesktopSettings(parent), m_bus(std::move(bus)) {
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.isConnected())
        return;
    // Subscribed before the reads go out, so a change made while they are under way is not missed.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(kAppearanceGroup, kColorSchemeKey);
    read(kInterfaceGroup, kAnimationsKey);
}

void PortalDesktopSettings::read(const QString& group, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // The call does not block. As a child of this object the watcher goes with it, and a late
    // reply is then dropped.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError())
            apply(group, key, reply.value().variant());
    });
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& raw) {
    const QVariant value = unwrapped(raw);
    DesktopPreferences next = m_preferences;
    if (group == kAppearanceGroup && key == kColorSchemeKey) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        // Reset first, so that 0, an unknown number or a value that is no number withdraws an
        // earlier preference instead of leaving it standing.
        next.appearance.reset();
        if (ok && scheme == kPreferDark)
            next.appearance = Appearance::dark;
        else if (ok && scheme == kPreferLight)
            next.appearance = Appearance::light;
    } else if (group == kInterfaceGroup && key == kAnimationsKey) {
        next.reduceMotion.reset();
        // The sense is inverted: animations enabled = false gives reduceMotion = true. Anything
        // but a real bool leaves it unset, where toBool() alone would convert other types.
        if (value.metaType() == QMetaType::fromType<bool>())
            next.reduceMotion = !value.toBool();
    } else {
        return;
    }
    // A read's reply and a signal may bring the same value; only the first of them emits.
    if (next == m_preferences)
        return;
    m_preferences = next;
    emit changed();
}

} // namespace vontel::platform

/*
 * Keeps the desktop's dark and reduced-motion preferences in step with the XSETTINGS owner by
 * listening on an X connection. The constructor selects root window events before it looks for an
 * owner, so one arriving in between is still noticed. After that the socket notifier wakes
 * processEvents, which drains the queue and either looks up the owner again or rereads its
 * property. Both paths end in readSettings, which compares with the stored preferences and signals
 * a difference.
 */
#include "platform/x11/XSettingsDesktopSettings.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XSettings.h"

#include <QSocketNotifier>

#include <cstdlib>

namespace vontel::platform {

namespace {

const QString kThemeName = QStringLiteral("Net/ThemeName");
const QString kEnableAnimations = QStringLiteral("Gtk/EnableAnimations");
const QString kDarkSuffix = QStringLiteral("-dark");

// A missing or wrongly typed entry leaves its default. "Adwaita-dark" and "Foo-DARK" both give
// dark, "Darkly" does not.
DesktopPreferences preferencesFrom(const QHash<QString, XSettingValue>& settings) {
    DesktopPreferences result;
    const XSettingValue theme = settings.value(kThemeName);
    if (const auto* name = std::get_if<QString>(&theme); name != nullptr && name->endsWith(kDarkSuffix, Qt::CaseInsensitive))
        result.appearance = Appearance::dark;
    // Looked up with find because value() on a missing key would give a variant holding integer 0,
    // which would read as animations switched off.
    const auto animations = settings.find(kEnableAnimations);
    if (animations != settings.end())
        if (const auto* enabled = std::get_if<qint32>(&*animations))
            result.reduceMotion = *enabled == 0;
    return result;
}

} // namespace

XSettingsDesktopSettings::XSettingsDesktopSettings(QObject* parent) : DesktopSettings(parent) {
    if (!m_display.isValid())
        return;
    // The selection is per screen: screen 0 gives "_XSETTINGS_S0", screen 1 gives "_XSETTINGS_S1".
    m_selection = m_display.atom(QByteArray("_XSETTINGS_S" + QByteArray::number(m_display.screenNumber())).constData());
    m_settings = m_display.atom("_XSETTINGS_SETTINGS");
    m_manager = m_display.atom("MANAGER");
    // A new owner announces itself with a MANAGER message to the root window.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_display.connection(), m_display.root(), XCB_CW_EVENT_MASK, &rootMask);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_display.connection()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XSettingsDesktopSettings::processEvents);
    findOwner();
    // Events read while waiting for the replies above wait in the queue, not on the socket.
    QMetaObject::invokeMethod(this, &XSettingsDesktopSettings::processEvents, Qt::QueuedConnection);
}

XSettingsDesktopSettings::~XSettingsDesktopSettings() = default;

void XSettingsDesktopSettings::findOwner() {
    xcb_connection_t* c = m_display.connection();
    // Held so the owner cannot vanish between asking for it and watching it.
    xcb_grab_server(c);
    m_owner = selectionOwner(c, m_selection);
    if (m_owner != XCB_WINDOW_NONE) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_owner, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    // Runs without an owner too, so the preferences fall back to their defaults when the owner has
    // gone.
    readSettings();
}

void XSettingsDesktopSettings::readSettings() {
    DesktopPreferences next;
    if (m_owner != XCB_WINDOW_NONE) {
        if (const std::optional<QByteArray> data = m_display.bytes(m_owner, m_settings, m_settings))
            if (const auto settings = parseXSettings(*data))
                next = preferencesFrom(*settings);
    }
    if (next == m_preferences)
        return;
    m_preferences = next;
    emit changed();
}

// Loops because findOwner and readSettings wait for replies, and events arriving meanwhile land in
// the queue without waking the notifier again. It ends when a drain finds neither change.
void XSettingsDesktopSettings::processEvents() {
    for (;;) {
        const auto [ownerChanged, settingsChanged] = drainEvents();
        // A changed owner covers changed settings as well, since findOwner finishes by reading
        // them.
        if (ownerChanged)
            findOwner();
        else if (settingsChanged)
            readSettings();
        else
            return;
    }
}

std::pair<bool, bool> XSettingsDesktopSettings::drainEvents() {
    bool ownerChanged = false;
    bool settingsChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_display.connection())) {
        // The top bit marks events sent by another client with SendEvent, as MANAGER messages are;
        // left in, it would keep them from matching their case.
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_manager && message->format == 32 && message->data.data32[1] == m_selection)
                ownerChanged = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_owner)
                ownerChanged = true;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->window == m_owner && property->atom == m_settings)
                settingsChanged = true;
            break;
        }
        default:
            break;
        }
        // xcb hands over each event as malloc memory, so it is freed whatever its type.
        std::free(event);
    }
    return {ownerChanged, settingsChanged};
}

} // namespace vontel::platform

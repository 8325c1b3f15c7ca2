#pragma once

#include "platform/DesktopSettings.h"
#include "platform/x11/CaptureDisplay.h"

#include <utility>

class QSocketNotifier;

namespace vontel::platform {

// The XSETTINGS of the screen (the settings daemon of Xfce, GNOME, MATE and others): dark when
// "Net/ThemeName" ends in "-dark", reduced motion when "Gtk/EnableAnimations" is 0. Follows the
// settings and their owner coming and going, on a connection of its own. Main thread.
class XSettingsDesktopSettings : public DesktopSettings {
    Q_OBJECT
public:
    explicit XSettingsDesktopSettings(QObject* parent = nullptr);
    ~XSettingsDesktopSettings() override;

    DesktopPreferences preferences() const override { return m_preferences; }

private:
    void processEvents();
    // Reads every queued event; says whether the owner and whether the settings changed.
    std::pair<bool, bool> drainEvents();
    void findOwner();
    void readSettings();

    CaptureDisplay m_display;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_settings = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QSocketNotifier* m_notifier = nullptr;
    DesktopPreferences m_preferences;
};

} // namespace vontel::platform

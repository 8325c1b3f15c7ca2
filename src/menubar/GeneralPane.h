#pragma once

#include "kit/settings/SettingsPage.h"

#include <chrono>
#include <memory>

namespace vontel {

class AccessibilityReaderClient;
class AppState;

namespace kit {
class ScheduledWork;
class SettingsButton;
class SettingsMenuButton;
class SettingsRow;
} // namespace kit

namespace menubar {

// The first settings pane: the interface language, the writing scene, and the accessibility trust
// that the selection capture needs, asked of the desktop every 2 s while the pane is on screen,
// with a button that asks for it. It keeps no setting of its own: the language goes to
// Localization::apply, the scene to the application state. Opening it writes nothing. Main thread.
class GeneralPane : public kit::SettingsPage {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTrustPollInterval{2000};
    static constexpr std::chrono::milliseconds kTrustReadAfterRequest{1000};

    // A null accessibility reader client reads as not trusted and asks nobody.
    GeneralPane(AppState& appState, AccessibilityReaderClient* accessibility, QWidget* parent = nullptr);
    ~GeneralPane() override;

    kit::SettingsMenuButton* languageMenu() const { return m_language; }
    kit::SettingsMenuButton* sceneMenu() const { return m_scene; }
    kit::SettingsRow* permissionRow() const { return m_permissionRow; }
    // The grant button while trust is missing; null while it is granted.
    kit::SettingsButton* grantButton() const;
    bool accessibilityEnabled() const { return m_accessibilityEnabled; }
    // Whether the trust poll is armed (only while the pane is on screen).
    bool isPolling() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readTrust();
    void setAccessibilityEnabled(bool enabled);
    void updatePermissionRow();
    void schedulePoll();
    void stopPoll();
    void grant();

    AppState& m_appState;
    AccessibilityReaderClient* m_accessibility;
    kit::SettingsMenuButton* m_language = nullptr;
    kit::SettingsMenuButton* m_scene = nullptr;
    kit::SettingsRow* m_permissionRow = nullptr;
    bool m_accessibilityEnabled = false;
    bool m_loading = false;
    std::shared_ptr<kit::ScheduledWork> m_poll;
    std::shared_ptr<kit::ScheduledWork> m_readAfterRequest;
};

} // namespace menubar
} // namespace vontel

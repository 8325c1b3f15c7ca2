#pragma once

#include "kit/settings/SettingsPane.h"
#include "menubar/SettingsServices.h"
#include "state/AbstractSettingsWindowController.h"

#include <QList>

#include <memory>

namespace vontel {

class AppState;

namespace kit {
class SettingsWindow;
} // namespace kit

namespace menubar {

// The owner of the settings window: the general, provider, shortcuts and about panes in the kit's
// window, whose frame is kept under "Vontel.Settings", built anew after every change of interface
// language. The application state creates it on first use (its makeSettingsController factory) and
// keeps it for the run. Main thread.
class SettingsWindowController : public AbstractSettingsWindowController {
    Q_OBJECT
public:
    static constexpr const char* kFrameAutosaveName = "Vontel.Settings";

    SettingsWindowController(AppState& appState, SettingsServices services, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    void showWindow(const std::optional<QString>& paneIdentifier) override;
    void snapshotPanes(const QString& folder, SnapshotDone done) override;

    kit::SettingsWindow& window() const { return *m_window; }

    // The four panes in sidebar order, titled in the current interface language; new on every call.
    static QList<kit::SettingsPane> panes(AppState& appState, const SettingsServices& services);

private:
    void rebuildPanes();

    AppState& m_appState;
    SettingsServices m_services;
    std::unique_ptr<kit::SettingsWindow> m_window;
};

} // namespace menubar
} // namespace vontel

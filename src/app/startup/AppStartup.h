#pragma once

#include "platform/CapturePlatform.h"
#include "state/AppState.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vontel {

class AccessibilityReaderClient;
class SelectionCapture;

namespace platform {
class ShortcutRegistry;
}
namespace menubar {
class MenuBarController;
}

// The settings snapshot mode as the environment asks for it.
struct SettingsSnapshotRequest {
    // Absolute, resolved against the working directory.
    QString folder;
    bool forceDark = false;

    // "VONTEL_SETTINGS_SNAPSHOT" set and not empty turns the mode on; "VONTEL_SETTINGS_APPEARANCE"
    // counts only then, and only when it is exactly "dark".
    static std::optional<SettingsSnapshotRequest> fromEnvironment(const QProcessEnvironment& environment,
                                                                  const QString& workingDirectory);
};

// The program's launch: a tray agent without a main window, the one application state with the
// real desktop behind it (capture, clipboard, shortcuts, providers, key store, panel, settings),
// the quit key on the program's own windows, and the settings snapshot mode. Owns everything it
// creates for the whole run. Main thread; needs the QApplication.
class AppStartup : public QObject {
    Q_OBJECT

public:
    // What the launch creates and how the program ends; each unset one means the real one.
    struct Services {
        std::function<std::unique_ptr<AbstractToolPanelModel>(AppState&)> makeToolPanelModel;
        std::function<std::unique_ptr<AbstractPopupWindow>(AppState&)> makePopupWindow;
        std::function<std::unique_ptr<AbstractSettingsWindowController>(AppState&)> makeSettingsController;
        // Starts the background update checks of the run.
        std::function<void()> startUpdates;
        // Ends the event loop; called on the main thread, at most once per request.
        std::function<void()> quit;
    };

    static constexpr const char* kSnapshotFailedPrefix = "Settings snapshot failed: ";
    // Logged once everything the launch sets up is in place; tests and the benchmark wait for it.
    static constexpr const char* kReadyLine = "Start-up finished";
    static constexpr int kFirstPanelPreparationDelayMs = 300;

    explicit AppStartup(Services services = {}, QObject* parent = nullptr);
    ~AppStartup() override;

    // The start-up sequence; returns at once. In snapshot mode the application quits by itself
    // once the snapshot is written or has failed.
    void start(const QProcessEnvironment& environment, const QString& workingDirectory);

    // Valid after start().
    AppState& state() { return *m_state; }
    platform::ShortcutRegistry* shortcuts() const { return m_shortcuts.get(); }

signals:
    // Every part of the launch is in place (the shortcuts are held).
    void ready();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createState();
    void quit();
    void runSettingsSnapshot(const SettingsSnapshotRequest& request);

    Services m_services;
    platform::CapturePlatform m_platform;
    std::unique_ptr<AccessibilityReaderClient> m_accessibility;
    std::unique_ptr<SelectionCapture> m_capture;
    std::unique_ptr<platform::ShortcutRegistry> m_shortcuts;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<menubar::MenuBarController> m_menuBar;
    bool m_started = false;
};

} // namespace vontel

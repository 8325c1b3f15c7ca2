#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vontel {

// What the application state needs of the settings window's controller. SettingsWindowController
// implements it; the state creates it on first use through its factory and keeps it. Main thread.
class AbstractSettingsWindowController : public QObject {
    Q_OBJECT
public:
    // Called once on the main thread: none on success, else the failure's description.
    using SnapshotDone = std::function<void(const std::optional<QString>& error)>;

    using QObject::QObject;
    ~AbstractSettingsWindowController() override = default;

    // Selects the pane of that identifier when there is one (else keeps the current pane), centres
    // a window without a saved frame on its first showing, raises and activates it.
    virtual void showWindow(const std::optional<QString>& paneIdentifier) = 0;
    // Creates the folder (with missing parents) and writes "settings-<pane>.png" and
    // "settings-<pane>.txt" for every pane; a folder or file that cannot be written fails.
    virtual void snapshotPanes(const QString& folder, SnapshotDone done) = 0;
};

} // namespace vontel

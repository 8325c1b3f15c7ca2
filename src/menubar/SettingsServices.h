#pragma once

namespace vontel {

class AccessibilityReaderClient;

namespace platform {
class ShortcutRegistry;
} // namespace platform

namespace menubar {

class UpdaterController;

// What the settings panes reach besides the application state. Pointers are not owned and must
// outlive the settings window; a null one means the facility is absent, and the pane that needs it
// shows its controls without acting on them.
struct SettingsServices {
    // Read and changed by the shortcuts pane.
    platform::ShortcutRegistry* shortcuts = nullptr;
    // The accessibility trust that the general pane shows and asks for.
    AccessibilityReaderClient* accessibility = nullptr;
    // The update status and the user's check, on the about pane.
    UpdaterController* updater = nullptr;
};

} // namespace menubar
} // namespace vontel

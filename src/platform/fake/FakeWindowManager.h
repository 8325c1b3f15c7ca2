#pragma once

#include "platform/WindowManager.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

namespace vontel::platform {

// Scripted windows: which is active, their processes, classes and places, and which may be activated.
class FakeWindowManager : public WindowManager {
public:
    std::optional<WindowId> activeWindow() override;
    std::optional<qint64> processId(WindowId window) override;
    std::optional<qint64> claimedProcessId(WindowId window) override;
    QStringList windowClass(WindowId window) override;
    QString clientMachine(WindowId window) override;
    std::optional<DeviceRect> geometry(WindowId window) override;
    bool holdsAnotherClient(WindowId window) override;
    bool activate(WindowId window, std::chrono::milliseconds limit) override;

    std::optional<WindowId> active;
    QHash<quint64, qint64> processIds;
    // What a window says of its process, where it is not the process the server names; 0: it says none.
    QHash<quint64, qint64> claimedProcessIds;
    QHash<quint64, QStringList> classes;
    // Of this machine unless said otherwise.
    QHash<quint64, QString> clientMachines;
    QHash<quint64, DeviceRect> geometries;
    QSet<quint64> activatable;
    // Windows that hold another client's window, or whose keyboard focus is another client's.
    QSet<quint64> holdingAnotherClient;
    std::vector<WindowId> activations;
    // The window manager takes its time: an activation is asked for, and the test makes it happen.
    bool activatesLater = false;
    // What the window's application does as it is made active (a text view claims its selection again).
    std::function<void(WindowId)> onActivate;
};

} // namespace vontel::platform

/*
 * Answers questions about windows from tables the test fills, keyed by the window's number, and
 * records activation requests; one that succeeds changes the active window later questions see.
 */
#include "FakeWindowManager.h"

#include <QSysInfo>

namespace vontel::platform {

std::optional<WindowId> FakeWindowManager::activeWindow() { return active; }

std::optional<qint64> FakeWindowManager::processId(WindowId window) {
    const auto it = processIds.constFind(window.value);
    if (it == processIds.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<qint64> FakeWindowManager::claimedProcessId(WindowId window) {
    // An entry of 0 gives no answer instead of falling back: with 0 here and 42 in processIds, the
    // result is nullopt, not 42.
    if (const auto it = claimedProcessIds.constFind(window.value); it != claimedProcessIds.constEnd())
        return *it ? std::optional<qint64>(*it) : std::nullopt;
    return processId(window);
}

QStringList FakeWindowManager::windowClass(WindowId window) { return classes.value(window.value); }

QString FakeWindowManager::clientMachine(WindowId window) {
    return clientMachines.value(window.value, QSysInfo::machineHostName());
}

std::optional<DeviceRect> FakeWindowManager::geometry(WindowId window) {
    const auto it = geometries.constFind(window.value);
    if (it == geometries.constEnd())
        return std::nullopt;
    return *it;
}

bool FakeWindowManager::holdsAnotherClient(WindowId window) { return holdingAnotherClient.contains(window.value); }

bool FakeWindowManager::activate(WindowId window, std::chrono::milliseconds) {
    activations.push_back(window);
    // Either refusal leaves the active window as it was, though the request is already recorded.
    if (!activatable.contains(window.value) || activatesLater)
        return false;
    active = window;
    // Runs after the change, so the hook finds its window already active.
    if (onActivate)
        onActivate(window);
    return true;
}

} // namespace vontel::platform

#pragma once

#include <QObject>

#include <memory>

namespace vontel::platform {

// Whether the desktop runs a host for tray icons: an XEmbed system tray (the owner of
// _NET_SYSTEM_TRAY_S<screen>) or a StatusNotifierWatcher with a host registered on the session bus.
// A host may start after the program (the panel at login) or go and come back (a panel restart);
// availableChanged() tells each change. Main thread.
class TrayHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The desktop's own: watches X11 and the session bus where they exist.
    static std::unique_ptr<TrayHost> create();

    virtual bool isAvailable() const = 0;

signals:
    void availableChanged(bool available);
};

} // namespace vontel::platform

#pragma once

#include "platform/x11/CaptureDisplay.h"

#include <QObject>

class QSocketNotifier;

namespace vontel::platform {

// Follows the owner of the XEmbed system tray selection of our screen: a tray announces itself
// with a MANAGER message to the root window, and its window goes when it ends. Main thread.
class X11SystemTray : public QObject {
    Q_OBJECT
public:
    explicit X11SystemTray(QObject* parent = nullptr);

    bool isValid() const { return m_display.isValid(); }
    bool hasOwner() const { return m_owner != XCB_WINDOW_NONE; }

signals:
    void ownerChanged(bool hasOwner);

private:
    void readEvents();
    void findOwner();

    CaptureDisplay m_display;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vontel::platform

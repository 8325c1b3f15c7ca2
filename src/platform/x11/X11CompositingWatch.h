#pragma once

#include "platform/Compositing.h"
#include "platform/x11/CaptureDisplay.h"

class QSocketNotifier;

namespace vontel::platform {

// The owner of _NET_WM_CM_S<screen>, followed through XFixes selection events on a connection of
// its own. Main thread.
class X11CompositingWatch : public CompositingWatch {
    Q_OBJECT
public:
    explicit X11CompositingWatch(QObject* parent = nullptr);

    bool isValid() const { return m_notifier != nullptr; }
    bool isActive() const override { return m_active; }

private:
    void processEvents();
    void readOwner();

    CaptureDisplay m_display;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    uint8_t m_selectionNotify = 0;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};

} // namespace vontel::platform

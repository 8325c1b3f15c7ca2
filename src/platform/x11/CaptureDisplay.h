#pragma once

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace vontel::platform {

// Our own connection to the X server for the capture's queries and synthetic keys, independent of
// Qt's, so that waiting on the server never runs Qt's event loop. Main thread.
class CaptureDisplay {
public:
    // Connects to $DISPLAY; check isValid().
    CaptureDisplay();
    ~CaptureDisplay();
    CaptureDisplay(const CaptureDisplay&) = delete;
    CaptureDisplay& operator=(const CaptureDisplay&) = delete;

    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // The screen of $DISPLAY that root() belongs to.
    int screenNumber() const { return m_screenNumber; }

    xcb_atom_t atom(const char* name);
    // The 32-bit values of a property of the given type; nullopt when the window or property is missing.
    std::optional<std::vector<quint32>> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::optional<QByteArray> bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace vontel::platform

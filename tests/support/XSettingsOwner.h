#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <utility>
#include <variant>

namespace vontel::test {

// An XSETTINGS manager on the test display, as a desktop's settings daemon is: a window of its
// own that owns _XSETTINGS_S<screen> and holds the settings in _XSETTINGS_SETTINGS. Dropping it
// destroys the window, so the selection has no owner any more.
class XSettingsOwner {
public:
    using Value = std::variant<qint32, QString, QColor>;
    using Settings = QList<std::pair<QString, Value>>;

    XSettingsOwner();
    ~XSettingsOwner();
    XSettingsOwner(const XSettingsOwner&) = delete;
    XSettingsOwner& operator=(const XSettingsOwner&) = delete;

    bool isValid() const { return m_connection != nullptr; }

    // Writes the settings (the serial grows each time), then takes the selection and announces it
    // the first time.
    void publish(const Settings& settings);

    // The property's bytes in the given byte order.
    static QByteArray encode(const Settings& settings, quint32 serial, bool bigEndian);

private:
    xcb_atom_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    int m_screen = 0;
    quint32 m_serial = 0;
    bool m_owning = false;
};

} // namespace vontel::test

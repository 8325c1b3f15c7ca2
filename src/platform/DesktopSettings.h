#pragma once

#include "platform/Appearance.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace vontel::platform {

// What the desktop says about appearance and motion; unset where it says nothing.
struct DesktopPreferences {
    std::optional<Appearance> appearance;
    std::optional<bool> reduceMotion;

    friend bool operator==(const DesktopPreferences&, const DesktopPreferences&) = default;
};

// The desktop's own appearance and motion settings, followed while the program runs. Main thread.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopSettings() override = default;

    virtual DesktopPreferences preferences() const = 0;

    // The settings portal first, then XSETTINGS; each preference from the first source that has it.
    static std::unique_ptr<DesktopSettings> create();
    static std::unique_ptr<DesktopSettings> layered(std::vector<std::unique_ptr<DesktopSettings>> sources);

signals:
    void changed();
};

} // namespace vontel::platform

#pragma once

#include <QMetaType>
#include <QPointF>

namespace vontel::kit {

// The title-bar geometry the settings window measures and hands down: the centre of its close
// button in content coordinates (origin top left, y down).
struct SettingsChrome {
    QPointF closeButtonCenter{26, 26};

    static SettingsChrome standard() { return {}; }
    static constexpr qreal kIconColumnCenterX = 26;

    friend bool operator==(const SettingsChrome&, const SettingsChrome&) = default;
};

} // namespace vontel::kit

Q_DECLARE_METATYPE(vontel::kit::SettingsChrome)

#pragma once

#include <QMetaType>
#include <QPointF>

namespace vontel::kit {

// The title-bar geometry the settings window measures and hands down: the centre of its close
// button in content coordinates (origin top left, y down), and whether the title bar's buttons sit
// in the content at all: where the window manager draws the title bar above the content, the
// content keeps no room for them.
struct SettingsChrome {
    QPointF closeButtonCenter{26, 26};
    bool buttonsInContent = true;

    static SettingsChrome standard() { return {}; }
    static SettingsChrome windowManagerTitleBar() { return {QPointF(26, 26), false}; }
    static constexpr qreal kIconColumnCenterX = 26;

    friend bool operator==(const SettingsChrome&, const SettingsChrome&) = default;
};

} // namespace vontel::kit

Q_DECLARE_METATYPE(vontel::kit::SettingsChrome)

#pragma once

#include "core/Localization.h"
#include "platform/Shortcut.h"

#include <QString>

#include <optional>
#include <utility>

namespace vontel::platform {

// A name of the shortcut registry: its identifier (also its settings entry), the shortcut it
// has until the user records another one, and the localisation key of the action's title.
struct ShortcutName {
    ShortcutName(QString id, std::optional<Shortcut> defaultShortcut, QString titleKey = {})
        : id(std::move(id)), defaultShortcut(std::move(defaultShortcut)), titleKey(std::move(titleKey)) {}

    QString id;
    std::optional<Shortcut> defaultShortcut;
    QString titleKey;

    // How the user knows the action (its title in the interface language); the identifier for a
    // name without a title.
    QString title() const { return titleKey.isEmpty() ? id : L(titleKey); }
};

} // namespace vontel::platform

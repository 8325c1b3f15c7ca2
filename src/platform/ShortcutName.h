#pragma once

#include "platform/Shortcut.h"

#include <QString>

#include <optional>

namespace vontel::platform {

// A name of the shortcut registry: its identifier (also its settings entry) and the shortcut it
// has until the user records another one.
struct ShortcutName {
    QString id;
    std::optional<Shortcut> defaultShortcut;
};

} // namespace vontel::platform

#pragma once

#include <QSettings>

#include <memory>

namespace vontel {

// The user's settings: ~/.config/Vontel/Vontel.conf. Read at every access, never cached,
// so a fresh instance per use is the intended pattern.
class UserDefaults {
public:
    static std::unique_ptr<QSettings> open();
};

} // namespace vontel

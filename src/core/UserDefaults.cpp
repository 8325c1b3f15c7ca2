#include "UserDefaults.h"

namespace vontel {

std::unique_ptr<QSettings> UserDefaults::open() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vontel"),
                                       QStringLiteral("Vontel"));
}

} // namespace vontel

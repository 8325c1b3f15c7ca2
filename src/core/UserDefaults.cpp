#include "UserDefaults.h"

namespace vontel {

std::unique_ptr<QSettings> UserDefaults::open() {
    // The native format is the same INI text on Linux, in the .conf file the desktop's tools expect.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vontel"),
                                       QStringLiteral("Vontel"));
}

} // namespace vontel

/*
 * Logs, as each backend is made, that global shortcuts cannot work here.
 */
#include "NullShortcutBackend.h"

#include "core/VontelLog.h"

namespace vontel::platform {

NullShortcutBackend::NullShortcutBackend() {
    VontelLog::log(QStringLiteral("Global shortcuts are unavailable: no X11 display"));
}

} // namespace vontel::platform

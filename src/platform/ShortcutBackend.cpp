/*
 * Chooses the session's shortcut backend, falling back to NullShortcutBackend both without an X11
 * display and when the X11 backend cannot be created.
 */
#include "ShortcutBackend.h"

#include "platform/PlatformInfo.h"
#include "platform/fake/NullShortcutBackend.h"
#include "platform/x11/X11ShortcutBackend.h"

namespace vontel::platform {

std::unique_ptr<ShortcutBackend> ShortcutBackend::create() {
    if (hasX11Display()) {
        if (auto x11 = X11ShortcutBackend::create())
            return x11;
    }
    return std::make_unique<NullShortcutBackend>();
}

} // namespace vontel::platform

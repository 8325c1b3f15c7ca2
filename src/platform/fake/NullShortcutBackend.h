#pragma once

#include "platform/ShortcutBackend.h"

namespace vontel::platform {

// Where no X11 display exists (Wayland, offscreen): nothing is held and nothing fires. The
// registry still keeps the user's shortcuts in the settings.
class NullShortcutBackend : public ShortcutBackend {
public:
    NullShortcutBackend();

    void grab(const Shortcut&) override {}
    void release(const Shortcut&) override {}
};

} // namespace vontel::platform

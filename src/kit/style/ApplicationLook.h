#pragma once

#include "platform/Appearance.h"

#include <QPalette>

namespace vontel::kit {

// How Qt's own widgets, menus, tooltips and text fields look beside the views that paint with the
// kit's and the panel's tokens: one application palette per appearance, from the sand scale, and
// the menu style. Main thread.
class ApplicationLook {
public:
    static QPalette palette(platform::Appearance appearance);

    // Makes the process-wide appearance install the palette now and at every change, gives every
    // menu the menu style, and gives the application font the Chinese faces of the interface
    // language, now and at every change of language.
    static void install();

    ApplicationLook() = delete;
};

} // namespace vontel::kit

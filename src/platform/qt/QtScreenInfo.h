#pragma once

#include "platform/ScreenInfo.h"

namespace vontel::platform {

// Qt's screens and cursor, converted to the bottom-left convention here and nowhere else. Main thread.
class QtScreenInfo : public ScreenInfo {
public:
    std::vector<Screen> screens() const override;
    BottomLeftPoint mouseLocation() const override;
};

} // namespace vontel::platform

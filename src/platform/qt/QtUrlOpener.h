#pragma once

#include "platform/UrlOpener.h"

namespace vontel::platform {

// The desktop's default browser, through QDesktopServices (xdg-open on Linux), with the environment
// of the processes the program starts (ChildEnvironment).
class QtUrlOpener : public UrlOpener {
protected:
    bool openWebAddress(const QUrl& url) override;
};

} // namespace vontel::platform

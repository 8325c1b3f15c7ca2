#pragma once

#include "platform/UrlOpener.h"

namespace vontel::platform {

// The desktop's default browser, through QDesktopServices (xdg-open on Linux).
class QtUrlOpener : public UrlOpener {
protected:
    bool openWebAddress(const QUrl& url) override;
};

} // namespace vontel::platform

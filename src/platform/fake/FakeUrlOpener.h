#pragma once

#include "platform/UrlOpener.h"

#include <QList>

namespace vontel::platform {

// Records the addresses it is asked to open instead of starting a browser.
class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;

protected:
    bool openWebAddress(const QUrl& url) override {
        opened << url;
        return true;
    }
};

} // namespace vontel::platform

#pragma once

#include <QUrl>

namespace vontel::platform {

// Opens web addresses in the desktop's default browser. Only absolute http and https addresses with
// a host are ever handed on; anything else (file:, javascript:, relative paths) opens nothing, so a
// text that ends up as an address cannot start a program or open a local file. Main thread.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the address was handed to the browser.
    bool open(const QUrl& url);

    static bool isWebAddress(const QUrl& url);

    // The opener the program uses: the desktop's, unless a test has put another in its place.
    static UrlOpener& shared();
    // nullptr restores the desktop's; the caller keeps ownership.
    static void setShared(UrlOpener* opener);

protected:
    virtual bool openWebAddress(const QUrl& url) = 0;
};

} // namespace vontel::platform

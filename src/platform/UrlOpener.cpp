/*
 * Filters addresses before the virtual openWebAddress sees them, and keeps the process-wide opener
 * behind one replaceable pointer.
 */
#include "platform/UrlOpener.h"

#include "platform/qt/QtUrlOpener.h"

namespace vontel::platform {

namespace {

UrlOpener*& replacement() {
    static UrlOpener* opener = nullptr;
    return opener;
}

} // namespace

bool UrlOpener::open(const QUrl& url) { return isWebAddress(url) && openWebAddress(url); }

bool UrlOpener::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

UrlOpener& UrlOpener::shared() {
    static QtUrlOpener desktop;
    // Looked up on each call: a replacement must outlive its time in place.
    return replacement() ? *replacement() : desktop;
}

void UrlOpener::setShared(UrlOpener* opener) { replacement() = opener; }

} // namespace vontel::platform

#include "platform/qt/QtUrlOpener.h"

#include <QDesktopServices>

namespace vontel::platform {

bool QtUrlOpener::openWebAddress(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace vontel::platform

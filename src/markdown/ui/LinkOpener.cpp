#include "markdown/ui/LinkOpener.h"

#include <QDesktopServices>

namespace vontel::markdown {

bool isOpenableLink(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void openLinkInBrowser(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace vontel::markdown

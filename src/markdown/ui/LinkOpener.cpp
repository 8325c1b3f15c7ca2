#include "markdown/ui/LinkOpener.h"

#include "platform/UrlOpener.h"

namespace vontel::markdown {

// One rule for every link the program opens: the platform opener's.
bool isOpenableLink(const QUrl& url) {
    return platform::UrlOpener::isWebAddress(url);
}

void openLinkInBrowser(const QUrl& url) {
    platform::UrlOpener::shared().open(url);
}

}  // namespace vontel::markdown

#pragma once

#include <QUrl>

#include <functional>

namespace vontel::markdown {

// Links in model output open in the browser only when they are absolute http or https
// addresses with a host; file:, custom schemes and relative paths open nothing.
bool isOpenableLink(const QUrl& url);

// What a link click does once the address passed the check above.
using LinkOpenAction = std::function<void(const QUrl&)>;

// Hands the address to the desktop's browser.
void openLinkInBrowser(const QUrl& url);

}  // namespace vontel::markdown

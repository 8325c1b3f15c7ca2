#include "platform/qt/QtUrlOpener.h"

#include "platform/ChildEnvironment.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace vontel::platform {

bool QtUrlOpener::openWebAddress(const QUrl& url) {
    // Qt starts the browser with the program's own environment; where that holds a switch meant for
    // this process alone, the browser is started here as Qt would start it (xdg-open first) without it.
    const QString opener = environmentHeldBack() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : QString();
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    QProcess browser;
    browser.setProgram(opener);
    browser.setArguments({QString::fromUtf8(url.toEncoded())});
    browser.setProcessEnvironment(childProcessEnvironment());
    browser.setStandardInputFile(QProcess::nullDevice());
    return browser.startDetached();
}

} // namespace vontel::platform

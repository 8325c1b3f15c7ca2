#include "core/VontelLog.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts without a usable display; say so plainly instead.
bool hasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb" && platform != "wayland")
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    if (!hasDisplay()) {
        std::fputs("vontel: no display found (DISPLAY is not set); start Vontel inside a desktop session.\n", stderr);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vontel"));
    QApplication::setApplicationName(QStringLiteral("Vontel"));
    QApplication::setApplicationVersion(QStringLiteral(VONTEL_VERSION));
    // A tray agent: closing a panel or the settings window never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    vontel::VontelLog::log(QStringLiteral("Vontel %1 started").arg(QApplication::applicationVersion()));
    return app.exec();
}

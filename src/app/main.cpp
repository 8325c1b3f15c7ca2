#include "core/FatalSignalLog.h"
#include "core/VontelLog.h"
#include "icons/VontelAppIcon.h"
#include "kit/accessibility/AccessibleTree.h"
#include "kit/accessibility/Announcement.h"
#include "kit/style/ApplicationLook.h"
#include "app/startup/AppStartup.h"
#include "app/startup/InstanceLock.h"
#include "platform/Appearance.h"
#include "platform/DesktopSettings.h"
#include "platform/dbus/AccessibilityBusProbe.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// How long the accessibility bus is given at start to answer a connection: a working one answers in
// a millisecond.
constexpr std::chrono::milliseconds kAccessibilityBusProbe{500};

// Qt aborts with several lines of advice without a usable display; say so plainly instead.
struct DisplayCheck {
    // The one-line reason, or nothing when the display can be used.
    QByteArray problem;
    // The X connection the check opened, kept for the start's other questions to the display; null
    // on Wayland. The caller closes it.
    xcb_connection_t* connection = nullptr;
};

DisplayCheck checkDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb" && platform != "wayland")
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform != "xcb")
            return {};
        return {"no display found (DISPLAY is not set)"};
    }
    if (platform == "wayland")
        return {};
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0)
        return {{}, connection};
    xcb_disconnect(connection);
    return {"cannot open the X display \"" + display + "\""};
}

// The display the program's windows and shortcuts are on.
QByteArray displayName() {
    const QByteArray display = qgetenv("DISPLAY");
    return display.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : display;
}

} // namespace

int main(int argc, char* argv[]) {
    const DisplayCheck display = checkDisplay();
    if (!display.problem.isEmpty()) {
        std::fprintf(stderr, "vontel: %s; start Vontel inside a desktop session.\n", display.problem.constData());
        return EXIT_FAILURE;
    }
    // Asked before the application object, which brings GTK's bridge up with the desktop's theme. The
    // bus answers while the lines below run.
    vontel::platform::AccessibilityBusProbe accessibilityBusProbe(display.connection, kAccessibilityBusProbe);
    if (display.connection)
        xcb_disconnect(display.connection);
    // Before anything touches the log: the first line of a run begins it afresh.
    const vontel::InstanceLock instance(QFileInfo(vontel::VontelLog::logFilePath()).absolutePath(), displayName());
    if (!instance.held()) {
        const QByteArray holder =
            instance.holder() ? " (process " + QByteArray::number(*instance.holder()) + ")" : QByteArray();
        std::fprintf(stderr, "vontel: Vontel is already running on this display%s; this start ends here.\n",
                     holder.constData());
        return EXIT_FAILURE;
    }
    vontel::FatalSignalLog::install(QStringLiteral(VONTEL_VERSION " (" VONTEL_BUILD ")"));
    const bool accessibilityBus = accessibilityBusProbe.answers();
    if (!accessibilityBus)
        vontel::platform::keepGtkOffTheAccessibilityBus();
    QApplication app(argc, argv);
    if (!accessibilityBus)
        vontel::platform::keepQtOffTheAccessibilityBus();
    // Before the accessibility bridge asks for the application's accessible.
    vontel::kit::installApplicationAccessible();
    vontel::kit::installSpokenChanges();
    QApplication::setOrganizationName(QStringLiteral("Vontel"));
    QApplication::setApplicationName(QStringLiteral("Vontel"));
    QApplication::setApplicationVersion(QStringLiteral(VONTEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vontel"));
    app.setProperty("buildVersion", QStringLiteral(VONTEL_BUILD));
    QApplication::setWindowIcon(vontel::icons::vontelAppIconSet());

    // Every window, menu and tooltip takes its colours from the appearance, which follows the desktop.
    vontel::kit::ApplicationLook::install();
    vontel::platform::AppearanceValue::shared().followDesktop(vontel::platform::DesktopSettings::create());
    vontel::VontelLog::log(QStringLiteral("Vontel %1 started").arg(QApplication::applicationVersion()));
    if (!accessibilityBus)
        vontel::VontelLog::log(QStringLiteral(
            "Accessibility bus did not answer at start: screen readers do not see the program in this run"));
    vontel::AppStartup startup;
    startup.start(QProcessEnvironment::systemEnvironment(), QDir::currentPath());
    return app.exec();
}

/*
 * Recognises X11 by the name of Qt's platform plugin, xcb.
 */
#include "PlatformInfo.h"

#include <QGuiApplication>

namespace vontel::platform {

bool hasX11Display() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace vontel::platform

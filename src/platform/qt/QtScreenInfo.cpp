/*
 * Lists the screens, primary first, and gives the pointer's place, both converted from Qt's
 * top-left coordinates with the primary screen's height.
 */
#include "QtScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vontel::platform {

namespace {

TopLeftRect topLeft(const QRect& rect) { return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())}; }

// Without a primary screen this is 0, which only mouseLocation can meet: screens() has returned an
// empty list by then.
double primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

} // namespace

std::vector<Screen> QtScreenInfo::screens() const {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    // One height serves all screens, not each its own, so that screens of different heights and
    // the pointer stay in one coordinate space.
    const double height = primaryHeight();
    QList<QScreen*> ordered{primary};
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            ordered << screen;
    }
    for (const QScreen* screen : ordered)
        result.push_back({toBottomLeft(topLeft(screen->geometry()), height),
                          toBottomLeft(topLeft(screen->availableGeometry()), height), screen->devicePixelRatio()});
    return result;
}

BottomLeftPoint QtScreenInfo::mouseLocation() const {
    const QPoint pos = QCursor::pos();
    return toBottomLeft(TopLeftPoint{double(pos.x()), double(pos.y())}, primaryHeight());
}

} // namespace vontel::platform

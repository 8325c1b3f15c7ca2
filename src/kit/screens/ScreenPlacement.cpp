/*
 * Computes window positions from lists of rectangles; only screenAreas asks Qt, the rest depends
 * on its arguments alone. The list has to start with the primary screen, because screenAt and
 * screenFor fall back to its first entry. Screens are chosen by their whole frame, but windows are
 * placed in the available area.
 */
#include "kit/screens/ScreenPlacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace vontel::kit {

namespace {

// An empty QRect can have a negative width and height, whose product would be positive, hence the
// check. Widening one factor first keeps the product out of int.
qint64 area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }

// The top-left coordinate that puts [start, start + length) inside [low, low + room), moving it as little
// as possible; the low edge wins when it cannot fit.
int clampedStart(int start, int length, int low, int room) {
    // With low 0, room 1920 and length 800, a start of 1500 becomes 1120 and one of -50 becomes 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QList<ScreenArea> screenAreas() {
    QList<ScreenArea> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    result.append({primary->geometry(), primary->availableGeometry()});
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.append({screen->geometry(), screen->availableGeometry()});
    }
    return result;
}

std::optional<ScreenArea> screenAt(QPoint point, const QList<ScreenArea>& screens) {
    for (const ScreenArea& screen : screens) {
        if (screen.frame.contains(point))
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

std::optional<qsizetype> screenFor(const QRect& frame, const QList<ScreenArea>& screens, QPoint pointer) {
    std::optional<qsizetype> best;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        // Strictly greater: on a tie the earlier screen wins, and screens without overlap leave
        // `best` empty for the pointer to decide.
        if (const qint64 overlap = area(screens.at(i).frame.intersected(frame)); overlap > bestArea) {
            bestArea = overlap;
            best = i;
        }
    }
    if (best)
        return best;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens.at(i).frame.contains(pointer))
            return i;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return 0;
}

QRect centredUnderPointer(QSize size, const QList<ScreenArea>& screens, QPoint pointer) {
    QRect frame(QPoint(0, 0), size);
    const std::optional<ScreenArea> screen = screenAt(pointer, screens);
    if (!screen)
        return frame;
    // Sets only the position, so a size larger than the available area sticks out of it.
    frame.moveCenter(screen->available.center());
    return frame;
}

QRect keptOnScreens(const QRect& frame, const QList<ScreenArea>& screens, QPoint pointer) {
    // A window the user put across two screens stays there as long as both do.
    QRegion usable;
    for (const ScreenArea& screen : screens)
        usable += screen.available;
    // What is left after the subtraction is the part no available area covers; a strip under a
    // panel is enough to have the window moved.
    if (!screens.isEmpty() && (QRegion(frame) - usable).isEmpty())
        return frame;
    const std::optional<qsizetype> chosen = screenFor(frame, screens, pointer);
    if (!chosen)
        return frame;
    const QRect room = screens.at(*chosen).available;
    // Shrunk before the clamp, so that the length fits the room and both edges end up inside it.
    const int width = std::min(frame.width(), room.width());
    const int height = std::min(frame.height(), room.height());
    return {clampedStart(frame.x(), width, room.x(), room.width()), clampedStart(frame.y(), height, room.y(), room.height()),
            width, height};
}

} // namespace vontel::kit

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace vontel::kit {

// A screen as Qt lays it out, in Qt's coordinates (origin at the top left of the desktop, y down):
// its whole frame and the part windows may use, without panels and docks.
struct ScreenArea {
    QRect frame;
    QRect available;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Qt's screens now, the primary one first; empty when there is none. Main thread.
QList<ScreenArea> screenAreas();

// The screen whose frame holds the point, else the primary one; none without screens.
std::optional<ScreenArea> screenAt(QPoint point, const QList<ScreenArea>& screens);

// The screen a window at `frame` belongs on, as an index into `screens`: the one whose frame holds
// most of it; with none under it, the one under the pointer, else the primary one (the first). None
// without screens. Every window that follows the screens chooses by this.
std::optional<qsizetype> screenFor(const QRect& frame, const QList<ScreenArea>& screens, QPoint pointer);

// A window of `size` centred on the available area of the screen under the pointer (else the
// primary one); the size as given without screens.
QRect centredUnderPointer(QSize size, const QList<ScreenArea>& screens, QPoint pointer);

// The frame unchanged when the screens' available areas together hold it whole; else moved onto the
// screen `screenFor` chooses, as near to where it was as that area allows and no larger than the area.
QRect keptOnScreens(const QRect& frame, const QList<ScreenArea>& screens, QPoint pointer);

} // namespace vontel::kit

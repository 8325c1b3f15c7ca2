#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;
class QWidget;

namespace vontel::kit {

// The kit's mark of keyboard focus: a ring in the theme's accent, 2 pt wide, along the inside of a
// control's rounded shape, so it needs no room around the control and reads in both appearances.
//
// A control calls follow() once; from then on its FocusIn decides whether the ring shows: focus
// brought by the keyboard (Tab, Shift+Tab, a shortcut, arrow keys that move it) shows it, a click
// does not, and focus that comes back with the window (or is set by the program) shows what the
// keyboard or the pointer last did to the focus in that window. A text
// field shows it whenever it has the focus, since that is where typing goes. Main thread.
class FocusRing {
public:
    static constexpr qreal kWidth = 2;

    // Starts following `control`'s focus: it is repainted when the focus comes and goes.
    static void follow(QWidget* control);
    // Whether `control` shows its ring now: it has the focus and the keyboard brought it.
    static bool isShown(const QWidget* control);

    // Paints the ring along the inside of `rect` rounded by `radius`.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius);
    // The ring's colour in the current appearance.
    static QColor color();
    // The ring's colour on a fill that is dark in both appearances.
    static QColor colorOnDark();

    FocusRing() = delete;
};

} // namespace vontel::kit

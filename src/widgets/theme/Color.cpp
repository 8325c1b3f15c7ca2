#include "widgets/theme/Color.h"

#include "widgets/theme/RadixColor.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <atomic>

namespace vontel::widgets {

namespace {

// A switch between light and dark must repaint what is on screen even when no palette changed
// (a forced appearance); colours resolve at paint time, so an update of every widget is enough.
// Installed with the first colour resolved on the main thread, which also brings the process-wide
// value to life so it follows the palette from then on.
void repaintOnAppearanceSwitch() {
    static std::atomic<bool> installed{false};
    if (installed.load(std::memory_order_acquire))
        return;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (installed.exchange(true))
        return;
    QObject::connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, app, [] {
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    });
}

} // namespace

QColor Color::resolved() const {
    repaintOnAppearanceSwitch();
    return resolved(platform::AppearanceValue::current());
}

#define VONTEL_PALETTE_STEP(step, lightScale, darkScale)                                    \
    const Color& Color::step() {                                                           \
        static const Color color(RadixColor::lightScale::step(), RadixColor::darkScale::step()); \
        return color;                                                                      \
    }

VONTEL_PALETTE_STEP(amber9, amber, amberDark)
VONTEL_PALETTE_STEP(amber11, amber, amberDark)
VONTEL_PALETTE_STEP(blue9, blue, blueDark)
VONTEL_PALETTE_STEP(blue11, blue, blueDark)
VONTEL_PALETTE_STEP(blueA9, blueA, blueDarkA)
VONTEL_PALETTE_STEP(green9, green, greenDark)
VONTEL_PALETTE_STEP(green11, green, greenDark)
VONTEL_PALETTE_STEP(green12, green, greenDark)
VONTEL_PALETTE_STEP(greenA2, greenA, greenDarkA)
VONTEL_PALETTE_STEP(greenA3, greenA, greenDarkA)
VONTEL_PALETTE_STEP(greenA4, greenA, greenDarkA)
VONTEL_PALETTE_STEP(red9, red, redDark)
VONTEL_PALETTE_STEP(red11, red, redDark)
VONTEL_PALETTE_STEP(red12, red, redDark)
VONTEL_PALETTE_STEP(redA2, redA, redDarkA)
VONTEL_PALETTE_STEP(sand7, sand, sandDark)
VONTEL_PALETTE_STEP(sand9, sand, sandDark)
VONTEL_PALETTE_STEP(sand11, sand, sandDark)
VONTEL_PALETTE_STEP(sand12, sand, sandDark)
VONTEL_PALETTE_STEP(sandA2, sandA, sandDarkA)
VONTEL_PALETTE_STEP(sandA3, sandA, sandDarkA)
VONTEL_PALETTE_STEP(sandA4, sandA, sandDarkA)
VONTEL_PALETTE_STEP(sandA5, sandA, sandDarkA)
VONTEL_PALETTE_STEP(sandA9, sandA, sandDarkA)
VONTEL_PALETTE_STEP(sandA12, sandA, sandDarkA)

#undef VONTEL_PALETTE_STEP

} // namespace vontel::widgets

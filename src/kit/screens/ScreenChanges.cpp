/*
 * Folds Qt's screen signals into one queued call: the first raises a flag and posts the call, and
 * later ones return until it runs. `receiver` is the context of the connections and of the posted
 * call, so both end with it.
 */
#include "kit/screens/ScreenChanges.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <memory>

namespace vontel::kit {

void followScreenChanges(QObject* receiver, std::function<void()> changed) {
    // Shared by every copy of `schedule`, so that signals from different screens meet the same
    // flag.
    auto pending = std::make_shared<bool>(false);
    const auto schedule = [receiver, pending, changed = std::move(changed)] {
        if (*pending)
            return;
        *pending = true;
        QMetaObject::invokeMethod(
            receiver,
            [pending, changed] {
                *pending = false;
                // The flag is already down here, so a change that arrives while this runs posts a
                // new call.
                changed();
            },
            Qt::QueuedConnection);
    };
    const auto watch = [receiver, schedule](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, receiver, schedule);
        QObject::connect(screen, &QScreen::availableGeometryChanged, receiver, schedule);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, receiver, [watch, schedule](QScreen* screen) {
        watch(screen);
        schedule();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, receiver, schedule);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, receiver, schedule);
}

} // namespace vontel::kit

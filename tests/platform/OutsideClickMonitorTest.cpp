#include "platform/OutsideClickMonitor.h"
#include "platform/qt/ActivationClickMonitor.h"
#include "platform/x11/XInputClickMonitor.h"

#include <QSignalSpy>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace vontel::platform;

// Without an X11 display (the offscreen platform here) the fallback is chosen, and losing
// activation counts as a click elsewhere while it watches.
TEST(ActivationClickMonitor, LosingActivationCountsAsAClickOutsideWhileWatching) {
    const std::unique_ptr<OutsideClickMonitor> monitor = OutsideClickMonitor::create();
    ASSERT_TRUE(dynamic_cast<ActivationClickMonitor*>(monitor.get()));
    QSignalSpy clicks(monitor.get(), &OutsideClickMonitor::clickedOutside);

    // The offscreen platform never deactivates the application by itself: tell as the platform would.
    const auto activateAndLeave = [] {
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    };

    activateAndLeave();
    EXPECT_EQ(clicks.count(), 0);
    monitor->start();
    EXPECT_TRUE(monitor->isWatching());
    activateAndLeave();
    EXPECT_EQ(clicks.count(), 1);
    monitor->stop();
    activateAndLeave();
    EXPECT_EQ(clicks.count(), 1);
}

/*
 * Checks against a live X server that presses on the desktop raise clickedOutside, while those
 * made with the monitor stopped or inside the application's own window do not. Each test gets a
 * fresh monitor and spy, then clicks with a simulated pointer. Signals arrive through the event
 * loop, so absence is shown by a later desktop click that must be the only one counted.
 */
#include "platform/OutsideClickMonitor.h"
#include "platform/x11/XInputClickMonitor.h"

#include "XTestPointer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vontel::platform;

namespace {

constexpr int kWaitMs = 10000;

// Counts the mouse presses that reach a window.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // False passes the press on, so the window still handles it normally.
        return false;
    }
};

class OutsideClickMonitorX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pointer.isValid());
        monitor = OutsideClickMonitor::create();
        ASSERT_TRUE(dynamic_cast<XInputClickMonitor*>(monitor.get())) << "the X server offers XInput 2";
        spy = std::make_unique<QSignalSpy>(monitor.get(), &OutsideClickMonitor::clickedOutside);
    }

    XTestPointer pointer;
    std::unique_ptr<OutsideClickMonitor> monitor;
    // Declared after the monitor, so it is destroyed first.
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(OutsideClickMonitorX11Test, ReportsLeftAndRightPressesOnTheDesktop) {
    monitor->start();
    pointer.click(5, 5, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->count() >= 1; }, kWaitMs));
    // The right press must raise this count; a fixed total of 2 would demand exactly one signal
    // per press.
    const int afterLeft = spy->count();
    pointer.click(5, 5, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->count() > afterLeft; }, kWaitMs));
}

TEST_F(OutsideClickMonitorX11Test, StoppedMonitorReportsNothing) {
    monitor->start();
    monitor->stop();
    pointer.click(5, 5, 1);
    monitor->start();
    // Had the click made while stopped been reported too, the count would end at 2, not 1.
    pointer.click(5, 5, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->count() >= 1; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(OutsideClickMonitorX11Test, PressesInAWindowOfThisApplicationAreNotReported) {
    QWidget own;
    own.setGeometry(300, 300, 200, 150);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    PressCounter counter;
    own.installEventFilter(&counter);
    monitor->start();
    const QPoint inside = own.geometry().center();
    pointer.click(inside.x(), inside.y(), 1);
    // The monitor judges a press by where the pointer is when it reads it: the press inside has
    // been read once the window has it, before the pointer moves on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0);
    pointer.click(5, 5, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->count() >= 1; }, kWaitMs));
    // Gives a late extra report the chance to show before the exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 1);
}

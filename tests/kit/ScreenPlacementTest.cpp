/*
 * Checks where windows and toasts end up when the set of screens or their work areas change. The
 * placement functions take the screens and the pointer as plain values, so the tables can describe
 * layouts the test machine does not have. The last two tests use the real primary screen and emit
 * its signals by hand, then run the event loop to see when followScreenChanges calls back.
 */
#include "kit/screens/ScreenChanges.h"
#include "kit/screens/ScreenPlacement.h"
#include "kit/toast/Toast.h"

#include "QtPrinters.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace vontel::kit;

namespace {

// A laptop (the primary screen, a menu bar on top) and a portrait monitor on its right, top edges
// aligned, in Qt's coordinates.
const ScreenArea kLaptop{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)};
// Starts at x 1440, just where the laptop ends, so a frame can lie across both without a gap. It
// has no menu bar, so its frame and available area are equal.
const ScreenArea kPortrait{QRect(1440, 0, 1080, 1920), QRect(1440, 0, 1080, 1920)};
// The laptop with a dock along its bottom edge.
const ScreenArea kLaptopWithDock{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 800)};

// Asks for one screen that holds the whole frame. A frame spread over two areas gives false, even
// if together they cover it, and so does an empty list.
bool coveredByAvailableAreas(const QRect& frame, const QList<ScreenArea>& screens) {
    for (const ScreenArea& screen : screens) {
        if (screen.available.contains(frame))
            return true;
    }
    return false;
}

} // namespace

TEST(ScreenPlacementTest, AFrameNoScreenHoldsWholeMovesWhollyOntoOne) {
    struct Case {
        const char* name;
        QRect frame;
        QList<ScreenArea> screens;
        // Matters when the frame touches no screen: it then picks the target, and if it is on no
        // screen either, the first screen in the list does.
        QPoint pointer;
        QRect expected;
    };
    // The expected frames keep their size and move by the least distance that fits. With the dock,
    // the available area ends at 25 + 800 = 825, so a 500 high frame goes up to y 325. The frame
    // at 5000, 5000 is held to the portrait monitor's far corner: x 1440 + 1080 - 720 = 1800, y
    // 1920 - 500 = 1420. A frame larger than the area is the exception and takes the area's size.
    const QList<Case> cases{
        {"whole on the primary screen stays", {100, 100, 720, 500}, {kLaptop, kPortrait}, {10, 10}, {100, 100, 720, 500}},
        {"whole on the other screen stays", {1600, 1000, 720, 500}, {kLaptop, kPortrait}, {10, 10}, {1600, 1000, 720, 500}},
        {"across both screens' areas stays", {1200, 100, 720, 500}, {kLaptop, kPortrait}, {10, 10}, {1200, 100, 720, 500}},
        {"its screen gone, onto the remaining one as near as it was", {1600, 1000, 720, 500}, {kLaptop}, {2000, 500},
         {720, 400, 720, 500}},
        {"half on a screen that went, pulled in as little as it takes", {1000, 100, 720, 500}, {kLaptop}, {10, 10},
         {720, 100, 720, 500}},
        {"across both, one gone: onto the one that holds most", {1200, 100, 720, 500}, {kPortrait}, {10, 10},
         {1440, 100, 720, 500}},
        {"a dock appears under it", {100, 400, 720, 500}, {kLaptopWithDock}, {10, 10}, {100, 325, 720, 500}},
        {"under the menu bar, moved below it", {100, 0, 720, 500}, {kLaptop}, {10, 10}, {100, 25, 720, 500}},
        {"on no screen: onto the one under the pointer", {5000, 5000, 720, 500}, {kLaptop, kPortrait}, {2000, 500},
         {1800, 1420, 720, 500}},
        {"on no screen, the pointer neither: onto the primary one", {-3000, 50, 720, 500}, {kPortrait, kLaptop},
         {-50, -50}, {1440, 50, 720, 500}},
        {"larger than the only screen: as large as its area", {-10, 0, 2000, 1000}, {kLaptop}, {10, 10},
         {0, 25, 1440, 875}},
        {"no screens: unchanged", {5000, 5000, 720, 500}, {}, {0, 0}, {5000, 5000, 720, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect kept = keptOnScreens(c.frame, c.screens, c.pointer);
        EXPECT_EQ(kept, c.expected);
        // An unmoved frame is left out because it may rightly lie across two screens, like the one
        // from x 1200 to 1920, which no single area contains.
        if (!c.screens.isEmpty() && kept != c.frame) {
            EXPECT_TRUE(coveredByAvailableAreas(kept, c.screens));
        }
    }
}

TEST(ScreenPlacementTest, AWindowIsCentredOnTheScreenUnderThePointer) {
    struct Case {
        const char* name;
        QList<ScreenArea> screens;
        QPoint pointer;
        QRect expected;
    };
    // The pointer is matched against the whole screen but the window is centred in the available
    // area: a pointer at y 5 is in the laptop's menu bar and still selects the laptop. There y is
    // 25 + (875 - 500) / 2 = 212.5, expected as 213. On the portrait monitor x is 1440 + (1080 -
    // 720) / 2 = 1620.
    const QList<Case> cases{
        {"pointer on the other screen", {kLaptop, kPortrait}, {2000, 1500}, {1620, 710, 720, 500}},
        {"pointer on the primary screen, in its available area", {kLaptop, kPortrait}, {700, 5}, {360, 213, 720, 500}},
        {"pointer on no screen: the primary one", {kLaptop, kPortrait}, {-400, 300}, {360, 213, 720, 500}},
        {"no screens: the size at the origin", {}, {100, 100}, {0, 0, 720, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredUnderPointer(QSize(720, 500), c.screens, c.pointer), c.expected);
    }
}

TEST(ScreenPlacementTest, AToastRestsAgainNearTheTopOfItsScreenOrOfARemainingOne) {
    const QSize size(300, 44);
    // Expected places come from Toast::frameFor itself, so the table checks which screen is chosen
    // and not the toast's exact distance from the top.
    const QRect onPortrait = Toast::frameFor(size, kPortrait.frame, kPortrait.available);
    const QRect onLaptop = Toast::frameFor(size, kLaptop.frame, kLaptop.available);
    struct Case {
        const char* name;
        QRect current;
        QList<ScreenArea> screens;
        QPoint pointer;
        QRect expected;
    };
    // The work area's top goes from 25 to 60 while its bottom stays at 900, so a toast resting
    // near the top must come down by 35.
    const ScreenArea laptopMenuBarGrown{kLaptop.frame, QRect(0, 60, 1440, 840)};
    const QList<Case> cases{
        {"its screen stays", onPortrait, {kLaptop, kPortrait}, {10, 10}, onPortrait},
        {"its screen is gone", onPortrait, {kLaptop}, {2000, 10}, onLaptop},
        {"its screen's work area starts lower", onLaptop, {laptopMenuBarGrown, kPortrait}, {10, 10},
         onLaptop.translated(0, 35)},
        {"its screen is now the only one, the other primary", onPortrait, {kPortrait}, {10, 10}, onPortrait},
        {"on no screen: the one under the pointer", {9000, 9000, 300, 44}, {kLaptop, kPortrait}, {2000, 10}, onPortrait},
        {"no screens: where it was", onLaptop, {}, {10, 10}, onLaptop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Toast::frameOnScreens(size, c.current, c.screens, c.pointer), c.expected);
    }
}

// A screen that goes away changes its geometry, the work areas and the primary screen in one burst:
// a window moves once, after it.
TEST(ScreenChangesTest, ABurstOfChangesIsReportedOnceThroughTheEventLoop) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QObject receiver;
    int calls = 0;
    followScreenChanges(&receiver, [&calls] { ++calls; });

    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(screen->availableGeometry());
    emit qGuiApp->primaryScreenChanged(screen);
    // Nothing may run inside the signals themselves: the screens can still be changing at that
    // point, and the three signals would give three calls.
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    // Shows that the pending state is cleared after a report. If it stayed set, the first burst
    // would be the last one reported.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2) << "a later change is reported again";
}

TEST(ScreenChangesTest, NothingIsReportedOnceTheReceiverIsGone) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    followScreenChanges(receiver.get(), [&calls] { ++calls; });
    // Leaves a report pending when the receiver is destroyed. The first processEvents checks that
    // this report is dropped, and the second signal checks that the connection went with the
    // receiver.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    receiver.reset();
    QCoreApplication::processEvents();
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

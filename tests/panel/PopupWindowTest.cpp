/*
 * Checks where the popup panel opens, how it resizes, moves, is dismissed and is painted, using
 * fake screens, clock, click monitor and compositing. The fixture builds a fresh PopupWindow for
 * each of its tests, and the window's services read the fixture's fields, so a test changes a
 * field first and then calls the window. Frames and stored corners count y upwards from the bottom
 * of the primary screen, while widget geometry counts it downwards from the top, so many
 * expectations convert between the two. Content heights arrive through the event loop and need
 * processEvents() before they show. The paint test builds a PopupPanel directly, without the
 * fixture.
 */
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "core/UserDefaults.h"
#include "platform/Appearance.h"
#include "platform/fake/FakeOutsideClickMonitor.h"
#include "platform/fake/FakeScreenInfo.h"

#include "FakePanelClock.h"
#include "GeometryPrinters.h"
#include "SamplePanelContent.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace vontel;
using namespace vontel::panel;
using platform::BottomLeftRect;

namespace {

// A 1440 × 900 screen with a 25-point bar along its top: y' = 900 − y − h converts.
platform::Screen laptop() { return {{0, 0, 1440, 900}, {0, 0, 1440, 875}}; }

// A compositing manager the test starts and stops; none at first.
class SwitchedCompositing : public platform::CompositingWatch {
public:
    bool isActive() const override { return m_active; }
    // The flag changes before the signal goes out, so a slot that asks isActive() already gets the
    // new value.
    void set(bool active) {
        m_active = active;
        emit activeChanged(active);
    }

private:
    bool m_active = false;
};

// Owns the window and the values its services read. The tests see the window's collaborators
// through raw pointers kept here.
class PopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = UserDefaults::open();
        for (const char* key : {PopupWindow::kLastHeightKey, PopupWindow::kTopLeftXKey, PopupWindow::kTopLeftYKey})
            store->remove(QLatin1String(key));
        screens.screenList = {laptop()};
        screens.pointer = {700, 450};
        makeWindow();
    }

    // The window goes first, while the fields its callbacks refer to are intact. Reduced motion is
    // a shared setting, so it is switched back for the tests that follow.
    void TearDown() override {
        window.reset();
        platform::AppearanceValue::shared().setReduceMotion(false);
    }

    // Keeps a raw pointer to each fake before handing its ownership to the window. Calling this
    // again would replace the window and repoint all three.
    void makeWindow() {
        auto monitor = std::make_unique<platform::FakeOutsideClickMonitor>();
        auto ticking = std::make_unique<test::FakePanelClock>();
        auto switched = std::make_unique<SwitchedCompositing>();
        clickMonitor = monitor.get();
        clock = ticking.get();
        compositing = switched.get();
        PopupWindow::Services services;
        // Width and pin state are read through callbacks, so a changed field has no effect on an
        // open panel until the window asks again, for example in applyLayoutWidth().
        services.toolPanelWidth = [this] { return width; };
        services.isPinned = [this] { return pinned; };
        // Dismissing is the owner's job: the window only asks for it. The count tells a requested
        // dismissal from a plain close(), which leaves it unchanged.
        services.dismissPopup = [this] {
            ++dismissals;
            window->close();
        };
        services.makeContent = [this](const PanelContentContext& context) {
            auto made = std::make_unique<test::SamplePanelContent>(context, contentHeight);
            // Points at the content made last. A second show() overwrites it, so a test that needs
            // the earlier content must copy the pointer first.
            content = made.get();
            return made;
        };
        services.screens = &screens;
        services.clickMonitor = std::move(monitor);
        services.clock = std::move(ticking);
        services.compositing = std::move(switched);
        window = std::make_unique<PopupWindow>(std::move(services));
    }

    // Returns nullopt for a key that is absent, which keeps "nothing remembered" apart from a
    // remembered 0.
    static std::optional<double> stored(const char* key) {
        const QVariant value = UserDefaults::open()->value(QLatin1String(key));
        return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
    }

    platform::FakeScreenInfo screens;
    double width = 440;
    bool pinned = false;
    int contentHeight = 200;
    int dismissals = 0;
    test::SamplePanelContent* content = nullptr;
    platform::FakeOutsideClickMonitor* clickMonitor = nullptr;
    test::FakePanelClock* clock = nullptr;
    SwitchedCompositing* compositing = nullptr;
    // Declared last, so it would be destroyed before the screens and the fields its services
    // capture.
    std::unique_ptr<PopupWindow> window;
};

} // namespace

TEST_F(PopupWindowTest, ShowsTheAnchoredPanelWhereThePlacementSaysAndTakesFocus) {
    // 84 points below the selection, 739 above: the panel stands above it, its bottom 8 points up.
    window->show(BottomLeftRect{600, 100, 200, 20});
    PopupPanel* panel = window->panel();
    ASSERT_TRUE(panel);
    // The selection's centre is 600 + 200 / 2 = 700, so a panel 440 wide starts at 480. Its bottom
    // is the selection's top, 120, plus the gap of 8. In Qt's coordinates the top edge is 900 −
    // 128 − 200 = 572.
    EXPECT_EQ(window->frame(), (BottomLeftRect{480, 128, 440, 200}));
    EXPECT_EQ(panel->geometry(), QRect(480, 900 - 128 - 200, 440, 200));
    EXPECT_EQ(window->growthEdge(), GrowthEdge::bottom);
    // The 739 free points are not all used: the cap is 700, which is 80 % of the visible height of
    // 875.
    EXPECT_EQ(window->maximumPanelHeight(), 700);
    EXPECT_EQ(content->context().maximumPanelHeight, 700);
    EXPECT_EQ(content->context().translationHeaderHeight, 42);

    const Qt::WindowFlags flags = panel->windowFlags();
    // Window types share bits, and Qt::Tool contains those of Qt::Dialog, so the type is masked
    // out and compared whole. The hints below are single bits and can be tested with &.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_TRUE(window->isPanelVisible());
}

TEST_F(PopupWindowTest, ReportedContentHeightsResizeThePanelAroundItsFixedEdge) {
    window->show(BottomLeftRect{600, 100, 200, 20});
    content->report(320);
    // Reports come back through the event loop.
    EXPECT_EQ(window->frame()->height, 200);
    // With the bottom edge fixed at 128, the extra 120 points go upwards: Qt's y falls from 572 to
    // 900 − 128 − 320 = 452.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frame(), (BottomLeftRect{480, 128, 440, 320}));
    EXPECT_EQ(window->panel()->geometry(), QRect(480, 900 - 128 - 320, 440, 320));

    // Hanging below a selection near the top, the top edge stays instead.
    window->show(BottomLeftRect{600, 700, 200, 20});
    EXPECT_EQ(window->growthEdge(), GrowthEdge::top);
    // Taken after the show and before the report, so it is the edge the resize has to keep.
    const double top = window->frame()->maxY();
    content->report(260);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frame()->maxY(), top);
    EXPECT_EQ(window->frame()->height, 260);
}

TEST_F(PopupWindowTest, LateHeightFromAnEarlierPanelIsDropped) {
    window->show(BottomLeftRect{600, 700, 200, 20});
    test::SamplePanelContent* first = content;
    first->report(400);
    // The report of 400 is still queued when this show replaces the panel. Applied on arrival, it
    // would stretch the new panel, which should keep its own 200.
    window->show(BottomLeftRect{600, 700, 200, 20});
    QCoreApplication::processEvents();
    EXPECT_EQ(window->frame()->height, 200);
}

TEST_F(PopupWindowTest, UnanchoredPanelOpensAtTheRememberedCornerOrNearTheTop) {
    window->show(std::nullopt);
    // Centred, its top 20 % of the visible height below the top.
    EXPECT_EQ(window->frame(), (BottomLeftRect{500, 875 - 175 - 200, 440, 200}));
    EXPECT_EQ(window->maximumPanelHeight(), 700);
    EXPECT_EQ(window->growthEdge(), GrowthEdge::top);

    auto store = UserDefaults::open();
    store->setValue(QLatin1String(PopupWindow::kTopLeftXKey), 100);
    // The stored y is that of the panel's top edge, counted from the bottom of the screen: 900 −
    // 800 = 100 in Qt's coordinates.
    store->setValue(QLatin1String(PopupWindow::kTopLeftYKey), 800);
    window->show(std::nullopt);
    EXPECT_EQ(window->panel()->geometry(), QRect(100, 100, 440, 200));
}

TEST_F(PopupWindowTest, ClosingOrReplacingRemembersTheHeight) {
    window->show(BottomLeftRect{600, 700, 200, 20});
    content->report(333);
    QCoreApplication::processEvents();
    // A QPointer turns null by itself when its object is destroyed, which lets the test see the
    // old panel's deletion without touching freed memory.
    QPointer<PopupPanel> first = window->panel();
    window->show(BottomLeftRect{600, 700, 200, 20});
    EXPECT_EQ(stored(PopupWindow::kLastHeightKey), 333);
    // The replaced panel is deleted through a posted DeferredDelete event. Such events normally
    // wait for the event loop, so the test delivers them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    content->report(280);
    QCoreApplication::processEvents();
    window->close();
    EXPECT_EQ(stored(PopupWindow::kLastHeightKey), 280);
    EXPECT_FALSE(window->panel());
    EXPECT_FALSE(window->isPanelVisible());
    EXPECT_FALSE(window->hasClickMonitor());
    EXPECT_FALSE(window->hasKeyMonitor());

    // The remembered height is what the next anchored show needs: 280 fits below 300 points.
    window->show(BottomLeftRect{600, 316, 200, 20});
    // The room is 316 less two gaps of 8, which makes 300. The earlier height of 333 would not
    // fit, so this also depends on 280 having replaced it.
    EXPECT_EQ(window->growthEdge(), GrowthEdge::top);
    window->close();
    // Nothing is open at the second call, which must be accepted all the same.
    window->close();
}

TEST_F(PopupWindowTest, OnlyTheUsersMovesAreRemembered) {
    window->show(BottomLeftRect{600, 100, 200, 20});
    // Move events caused by the show itself are delivered first, so the check below covers them
    // too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(PopupWindow::kTopLeftXKey));
    content->report(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(PopupWindow::kTopLeftXKey));

    // A window manager moving the panel on its own is not the user.
    PopupPanel* panel = window->panel();
    panel->move(100, 100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(PopupWindow::kTopLeftXKey));

    // Dragging the background: the panel follows the mouse (the offscreen platform cannot move it).
    const QPoint grip(20, panel->height() - 10);
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    QTest::mouseMove(panel, grip + QPoint(100, 50));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grip + QPoint(100, 50));
    QCoreApplication::processEvents();
    // The panel stood at (100, 100) after the move above, and the drag adds (100, 50). The top
    // edge is stored as 900 − 150 = 750, and the frame's bottom is 750 − 300 = 450.
    EXPECT_EQ(panel->pos(), QPoint(200, 150));
    EXPECT_EQ(stored(PopupWindow::kTopLeftXKey), 200);
    EXPECT_EQ(stored(PopupWindow::kTopLeftYKey), 900 - 150);
    EXPECT_EQ(window->frame(), (BottomLeftRect{200, 450, 440, 300}));
}

TEST_F(PopupWindowTest, ACompositorGivesTheWindowRoomForTheShadowAroundAStillPanel) {
    window->show(BottomLeftRect{600, 100, 200, 20});
    PopupPanel* panel = window->panel();
    const QRect visible(480, 900 - 128 - 200, 440, 200);
    ASSERT_EQ(panel->geometry(), visible);
    // Without compositing the window is exactly as large as the panel and gets its shape from a
    // mask. With compositing it is larger, has no mask, and the panel sits inside it.
    EXPECT_FALSE(panel->mask().isEmpty());

    compositing->set(true);
    const QMargins margins = panel->shadowMargins();
    // The shadow falls below the panel: more room there than above.
    EXPECT_GT(margins.left(), 0);
    EXPECT_EQ(margins.left(), margins.right());
    EXPECT_GT(margins.bottom(), margins.top());
    // What the user sees must not jump when the window gains its margins: the window grows
    // outwards around an unchanged panel.
    EXPECT_EQ(panel->panelGeometry(), visible);
    EXPECT_EQ(panel->geometry(), visible.marginsAdded(margins));
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_EQ(panel->scrollArea()->geometry(), panel->panelRect());

    // The panel grows around its fixed edge, the window with it.
    content->report(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->panelGeometry(), QRect(480, 900 - 128 - 300, 440, 300));
    EXPECT_EQ(panel->geometry(), panel->panelGeometry().marginsAdded(margins));
    QCoreApplication::processEvents();
    // Resizing moves the window's top-left corner as well, but that is not a drag and must not be
    // stored.
    EXPECT_FALSE(stored(PopupWindow::kTopLeftXKey));

    // A press in the shadow is none of the panel's; dragging the panel remembers where it shows.
    const QPoint shadow(margins.left() / 2, panel->height() / 2);
    QTest::mousePress(panel, Qt::LeftButton, {}, shadow);
    QTest::mouseMove(panel, shadow + QPoint(100, 50));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, shadow + QPoint(100, 50));
    EXPECT_EQ(panel->panelGeometry().topLeft(), QPoint(480, 900 - 128 - 300));
    // Window coordinates now start in the shadow, so the grip is measured from panelRect() and not
    // from the window's corner.
    const QPoint grip = panel->panelRect().bottomLeft() + QPoint(20, -10);
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    QTest::mouseMove(panel, grip + QPoint(100, 50));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grip + QPoint(100, 50));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->panelGeometry().topLeft(), QPoint(580, 900 - 128 - 300 + 50));
    // The corner stored is the visible panel's, without the shadow margins. Dragging down by 50
    // lowers the top edge from 128 + 300 = 428 to 378, and the frame's bottom from 128 to 78.
    EXPECT_EQ(stored(PopupWindow::kTopLeftXKey), 580);
    EXPECT_EQ(stored(PopupWindow::kTopLeftYKey), 128 + 300 - 50);
    EXPECT_EQ(window->frame(), (BottomLeftRect{580, 78, 440, 300}));

    // Losing the compositor undoes the margins around the panel's present place, so it stays where
    // the drag left it.
    compositing->set(false);
    EXPECT_EQ(panel->geometry(), QRect(580, 900 - 128 - 300 + 50, 440, 300));
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_EQ(panel->scrollArea()->geometry(), panel->rect());
}

TEST_F(PopupWindowTest, ClickOutsideDismissesUnlessPinned) {
    window->show(BottomLeftRect{600, 700, 200, 20});
    EXPECT_TRUE(clickMonitor->isWatching());
    clickMonitor->clickOutside();
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(window->panel());
    EXPECT_FALSE(clickMonitor->isWatching());

    pinned = true;
    window->show(BottomLeftRect{600, 700, 200, 20});
    EXPECT_FALSE(clickMonitor->isWatching());
    EXPECT_TRUE(window->hasKeyMonitor());
    // Asking for the monitor while pinned must do nothing, so a caller need not check the pin
    // first.
    window->installClickMonitor();
    EXPECT_FALSE(clickMonitor->isWatching());
    clickMonitor->clickOutside();
    EXPECT_EQ(dismissals, 1);

    // Unpinning installs it at once; pinning again removes it.
    pinned = false;
    window->installClickMonitor();
    EXPECT_TRUE(clickMonitor->isWatching());
    pinned = true;
    // Changing the pin does not by itself remove a running monitor; whoever changes it has to call
    // this.
    window->removeClickMonitor();
    EXPECT_FALSE(clickMonitor->isWatching());
    clickMonitor->clickOutside();
    EXPECT_EQ(dismissals, 1);
    pinned = false;
    window->installClickMonitor();
    // A click after another install shows that the monitor can be started again once it has been
    // removed.
    clickMonitor->clickOutside();
    EXPECT_EQ(dismissals, 2);
}

TEST_F(PopupWindowTest, EscapeAndCtrlWDismissTheActivePanel) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool dismisses;
    };
    // Shift or Alt makes Ctrl+W a different shortcut, while the keypad modifier is ignored because
    // it only says where the key lies.
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"Ctrl+W on the keypad's modifier too", Qt::Key_W, Qt::ControlModifier | Qt::KeypadModifier, true},
        {"Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Alt+W", Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, false},
        {"W", Qt::Key_W, Qt::NoModifier, false},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dismissals = 0;
        // A case that dismisses leaves no panel and one that does not leaves it open; showing
        // again gives the next case a new panel either way.
        window->show(BottomLeftRect{600, 700, 200, 20});
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->panel()));
        // The key goes to a text field inside the content, so the shortcut has to work even when a
        // child widget has the focus.
        content->field()->setFocus();
        QTest::keyClick(content->field(), c.key, c.modifiers);
        EXPECT_EQ(dismissals, c.dismisses ? 1 : 0);
        EXPECT_EQ(window->panel() == nullptr, c.dismisses);
    }
}

TEST_F(PopupWindowTest, EscapeInAnotherWindowPassesThrough) {
    window->show(BottomLeftRect{600, 700, 200, 20});
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // The other window must really be active before the key is sent, since that is what decides
    // whether Escape belongs to the panel.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(window->panel());
}

TEST_F(PopupWindowTest, WideLayoutAnimatesTheWidthAroundTheCentre) {
    window->show(BottomLeftRect{600, 700, 200, 20});
    const BottomLeftRect before = *window->frame();
    width = 840;
    window->applyLayoutWidth();
    // Partway through, the width lies between both ends and no corner is stored yet; that happens
    // only once the panel has reached its final place.
    clock->advance(0.1);
    EXPECT_GT(window->frame()->width, 440);
    EXPECT_LT(window->frame()->width, 840);
    EXPECT_FALSE(stored(PopupWindow::kTopLeftXKey));
    clock->advance(0.15);
    // The 400 extra points are shared by both sides, so the left edge moves by 200 while bottom
    // and height stay.
    EXPECT_EQ(window->frame(), (BottomLeftRect{before.x - 200, before.y, 840, before.height}));
    EXPECT_EQ(window->panel()->geometry().width(), 840);
    EXPECT_EQ(stored(PopupWindow::kTopLeftXKey), before.x - 200);
    EXPECT_EQ(stored(PopupWindow::kTopLeftYKey), before.maxY());
}

TEST_F(PopupWindowTest, ReducedMotionWidensAtOnce) {
    // Set before the layout changes, so the new width and the stored corner are there without
    // advancing the clock.
    platform::AppearanceValue::shared().setReduceMotion(true);
    window->show(BottomLeftRect{600, 700, 200, 20});
    width = 840;
    window->applyLayoutWidth();
    EXPECT_EQ(window->frame()->width, 840);
    EXPECT_EQ(stored(PopupWindow::kTopLeftXKey), window->frame()->x);
}

// Widening near the screen's edge pushes the panel away from the selection; narrowing again
// brings it back beside the selection, not around the wide panel's centre.
TEST_F(PopupWindowTest, NarrowingAgainReturnsBesideTheSelection) {
    platform::AppearanceValue::shared().setReduceMotion(true);
    window->show(BottomLeftRect{1300, 700, 100, 20});
    const BottomLeftRect narrow = *window->frame();
    // Centred on the selection at 1350, the panel would start at 1130 and end at 1570, off the
    // screen. Keeping 8 points from the right edge gives 1440 − 8 − 440 = 992, and for the wide
    // panel 1440 − 8 − 840 = 592.
    EXPECT_EQ(narrow.x, 992);
    width = 840;
    window->applyLayoutWidth();
    EXPECT_EQ(window->frame()->x, 592);
    width = 440;
    window->applyLayoutWidth();
    // Narrowing around the wide panel's centre, 592 + 420 = 1012, would give x = 792. The expected
    // 992 comes from placing the panel by the selection again.
    EXPECT_EQ(window->frame(), narrow);
}

namespace {

// A screen given in Qt's coordinates, as the platform reports it while the primary screen is
// primaryHeight points tall.
platform::Screen qtScreen(QRect frame, QRect visible, double primaryHeight) {
    // Flips y against the primary screen's height. A monitor at Qt's y = 0 that is 1920 tall
    // beside a primary one of 900 gets y = 900 − 0 − 1920 = −1020, so negative values are normal
    // here.
    const auto convert = [primaryHeight](QRect rect) {
        return platform::toBottomLeft(
            platform::TopLeftRect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())},
            primaryHeight);
    };
    return {convert(frame), convert(visible)};
}

} // namespace

// A portrait monitor right of the laptop, top edges aligned, holds the panel; it is unplugged.
TEST_F(PopupWindowTest, APanelOnARemovedScreenMovesWhollyOntoTheRemainingOne) {
    const QRect portrait(1440, 0, 1080, 1920);
    screens.screenList = {laptop(), qtScreen(portrait, portrait, 900)};
    window->show(platform::toBottomLeft(platform::TopLeftRect{1900, 900, 100, 20}, 900));
    // The rest of the test means something only if the panel starts out wholly on the monitor that
    // is about to go.
    ASSERT_TRUE(portrait.contains(window->panel()->geometry()));
    const double height = window->frame()->height;

    screens.screenList = {laptop()};
    // The test replaces the screen list directly and then tells the window about it with this
    // call.
    window->screensChanged();
    // The panel was centred on x = 1950 and so began at 1730. The nearest place on the laptop is
    // 1440 − 8 − 440 = 992 across and 8 above the bottom, with the height unchanged.
    const BottomLeftRect frame = *window->frame();
    EXPECT_EQ(frame, (BottomLeftRect{992, 8, 440, height})) << "as near to where it was as the screen allows";
    EXPECT_EQ(window->maximumPanelHeight(), 700);
    // The content that is already open is kept and receives the new cap as a property; the context
    // it was created with described the old screen.
    EXPECT_EQ(content->property("maximumPanelHeight").toDouble(), 700);
}

// The selection's screen stays: the panel goes back beside the selection, under the new caps.
TEST_F(PopupWindowTest, APanelWhoseSelectionStaysInSightStaysBesideIt) {
    const QRect right(1440, 0, 1920, 1200);
    screens.screenList = {laptop(), qtScreen(right, right, 900)};
    const platform::TopLeftRect selection{2000, 300, 100, 20};
    window->show(platform::toBottomLeft(selection, 900));
    const QRect before = window->panel()->geometry();

    // The laptop goes; the right screen becomes the primary one.
    screens.screenList = {qtScreen(right, right, 1200)};
    // With the primary height going from 900 to 1200, the selection's y changes from 580 to 880
    // although it has not moved on the glass. The comparison is therefore made in Qt's
    // coordinates.
    window->screensChanged();
    EXPECT_EQ(window->panel()->geometry(), before);
    EXPECT_EQ(window->growthEdge(), GrowthEdge::top);
}

// The panel's frame does not depend on which screen is primary: a resize after the primary screen
// changed keeps the panel's top where it was.
TEST_F(PopupWindowTest, ANewPrimaryScreenDoesNotMoveThePanelAtItsNextResize) {
    const QRect right(1440, 0, 1920, 1200);
    screens.screenList = {laptop(), qtScreen(right, right, 900)};
    window->show(platform::toBottomLeft(platform::TopLeftRect{2000, 300, 100, 20}, 900));
    ASSERT_EQ(window->growthEdge(), GrowthEdge::top);
    const QRect before = window->panel()->geometry();

    screens.screenList = {qtScreen(right, right, 1200), qtScreen(QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 875), 1200)};
    // screensChanged() is not called here: the resize itself has to work with the new primary
    // height, or the panel would jump by the difference of 300.
    content->report(320);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->panel()->geometry(), QRect(before.topLeft(), QSize(440, 320)));
}

TEST_F(PopupWindowTest, PanelIsNeverWiderThanTheVisibleFrame) {
    screens.screenList = {{{0, 0, 400, 700}, {0, 0, 400, 700}}};
    window->show(BottomLeftRect{100, 500, 100, 20});
    // The visible 400 less 8 on either side leaves 384, whatever width is asked for.
    EXPECT_EQ(window->frame()->width, 384);
    EXPECT_EQ(window->frame()->x, 8);
    width = 840;
    window->applyLayoutWidth();
    // 840 is limited to the same 384, so there is no change to animate.
    EXPECT_FALSE(window->transitions().animation());
    EXPECT_EQ(window->frame()->width, 384);
}

TEST_F(PopupWindowTest, ContentTallerThanTheCapScrollsInsideThePanel) {
    // 284 points below the selection; content of fixed rows too tall for that.
    contentHeight = 420;
    // Below the selection 300 − 16 = 284 points are free, above it only 875 − 700 − 16 = 159, so
    // the panel hangs below and is cut to 284.
    window->show(BottomLeftRect{600, 300, 200, 400});
    EXPECT_EQ(window->maximumPanelHeight(), 284);
    EXPECT_EQ(window->frame()->height, 284);
    QCoreApplication::processEvents();
    QScrollBar* bar = window->panel()->scrollArea()->verticalScrollBar();
    // At least 420 − 284 = 136 points must be reachable by scrolling. The content keeps its full
    // height; only the view of it is cut.
    EXPECT_GE(bar->maximum(), 420 - 284);
    EXPECT_EQ(content->height(), 420);
}

TEST_F(PopupWindowTest, TintFollowsTheAppearance) {
    EXPECT_EQ(PopupPanel::tintColor(true), QColor::fromRgbF(27 / 255.0, 27 / 255.0, 26 / 255.0, 0.7));
    EXPECT_EQ(PopupPanel::tintColor(false), QColor::fromRgbF(246 / 255.0, 244 / 255.0, 240 / 255.0, 0.7));
}

// A repaint of part of the panel must paint exactly what a repaint of the whole panel paints
// there, whether the part lies inside, on the hairline, in a rounded corner or in the shadow, on
// screens of one and two device pixels per point.
TEST(PopupPanelPaintTest, PartialRepaintsMatchTheWholePanel) {
    struct Case {
        const char* name;
        QRegion region;
    };
    // Coordinates count from the corner of a panel 300 by 200. Negative ones, and those beyond 300
    // or 200, lie in the shadow.
    const std::vector<Case> cases{
        {"interior", QRegion(40, 60, 200, 30)},
        {"two interior areas", QRegion(40, 60, 200, 30) + QRegion(100, 150, 50, 20)},
        {"across the left edge", QRegion(0, 60, 80, 30)},
        {"the top-left corner", QRegion(0, 0, 24, 24)},
        {"the bottom edge", QRegion(60, 180, 100, 20)},
        {"the top edge between the corners", QRegion(40, 0, 200, 4)},
        {"a strip down the right edge, corners included", QRegion(290, 0, 10, 200)},
        {"a band across the whole panel", QRegion(0, 80, 300, 20)},
        {"a strip down the right edge through the shadow", QRegion(286, -24, 40, 248)},
        {"a corner and the shadow around it", QRegion(-24, 170, 60, 54)},
    };
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto& [dark, composited] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            PopupPanel panel(std::make_unique<QWidget>(), dark);
            panel.setComposited(composited);
            // The window is enlarged by its margins so that the panel itself measures 300 by 200
            // with and without a shadow, and the same cases fit both.
            panel.resize(QSize(300, 200).grownBy(panel.shadowMargins()));
            // Each image starts fully transparent and is sized in device pixels, so a scale of 2
            // gives twice as many pixels each way for the same logical area.
            const auto blank = [&] {
                QImage image(panel.size() * scale, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::transparent);
                return image;
            };
            QImage whole = blank();
            // Only the window background is drawn, without child widgets, because the panel's own
            // painting is what is compared.
            panel.render(&whole, QPoint(), QRegion(panel.rect()), QWidget::DrawWindowBackground);
            for (const Case& test : cases) {
                SCOPED_TRACE(std::string(test.name) + (dark ? " dark" : " light") + (composited ? " shadowed" : "") +
                             " at scale " + std::to_string(int(scale)));
                // The cases are placed on the panel, within its shadow when there is one, and
                // within the window's shape when it has one (rendering clips to it).
                const QRegion region = test.region.translated(panel.panelRect().topLeft())
                                           .intersected(panel.mask().isEmpty() ? QRegion(panel.rect()) : panel.mask());
                QImage part = blank();
                // The region's top-left lands on the offset given.
                panel.render(&part, region.boundingRect().topLeft(), region, QWidget::DrawWindowBackground);
                int differing = 0;
                for (const QRect& logical : region) {
                    // Pixels are compared in device units: at scale 2 the area (40, 60, 200, 30)
                    // becomes (80, 120, 400, 60). QRect's bottom() and right() are the last pixels
                    // inside, hence the <= in both loops.
                    const QRect area(logical.topLeft() * scale, logical.size() * scale);
                    for (int y = area.top(); y <= area.bottom(); ++y) {
                        for (int x = area.left(); x <= area.right(); ++x)
                            differing += part.pixel(x, y) != whole.pixel(x, y);
                    }
                }
                EXPECT_EQ(differing, 0);
            }
        }
    }
}

TEST_F(PopupWindowTest, AnOpenPanelTakesTheBackgroundOfEachNewAppearance) {
    auto& appearance = platform::AppearanceValue::shared();
    appearance.setForced(platform::Appearance::dark);
    window->show(BottomLeftRect{600, 100, 200, 20});
    ASSERT_TRUE(window->panel());
    const QPoint middle = window->panel()->panelRect().center();
    // Asks the window for its panel on each call, so the colour is that of the panel open at that
    // moment.
    const auto shown = [&] { return window->panel()->grab().toImage().pixelColor(middle); };
    const QColor dark = shown();

    appearance.setForced(platform::Appearance::light);
    EXPECT_FALSE(window->panel()->isDark());
    const QColor light = shown();
    EXPECT_GT(light.lightness(), dark.lightness() + 100) << "light " << qPrintable(light.name()) << ", dark "
                                                         << qPrintable(dark.name());
    appearance.setForced(platform::Appearance::dark);
    // Going back to dark must give exactly the first colour, with nothing left over from the light
    // background.
    EXPECT_EQ(shown(), dark);
    // The forced appearance is shared by the whole process and TearDown does not reset it, so it
    // is cleared here.
    appearance.setForced(std::nullopt);
}

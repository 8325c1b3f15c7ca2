// The panel window driven by the application state, as the program wires them.
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "app/FakeToolPanelModel.h"
#include "core/UserDefaults.h"
#include "platform/fake/FakeOutsideClickMonitor.h"
#include "platform/fake/FakeScreenInfo.h"
#include "state/AppState.h"

#include "FakePanelClock.h"
#include "SamplePanelContent.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::panel;

namespace {

// Runs a real PopupWindow under a real AppState and fakes only what surrounds them: screens, tool
// model, click monitor, clock and content. Pin and width changes therefore reach the window
// through the state, not through calls made by the test.
class PopupWindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pin, width, corner and height left in the store by an earlier test would change the
        // outcome, so they go before AppState is built.
        auto store = UserDefaults::open();
        for (const char* key : {"tool_panel_is_pinned", "tool_panel_is_wide", PopupWindow::kTopLeftXKey,
                                PopupWindow::kTopLeftYKey, PopupWindow::kLastHeightKey})
            store->remove(QLatin1String(key));
        screens.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
        screens.pointer = {960, 500};

        AppState::Services services;
        services.screens = &screens;
        services.makeToolPanelModel = [](AppState& s) { return std::make_unique<test::FakeToolPanelModel>(s); };
        services.makePopupWindow = [this](AppState& s) {
            PopupWindow::Services window;
            auto monitor = std::make_unique<platform::FakeOutsideClickMonitor>();
            auto ticking = std::make_unique<test::FakePanelClock>();
            // The raw pointers are taken before the fakes are moved into the window's services;
            // after the move the local unique_ptrs are empty.
            clickMonitor = monitor.get();
            clock = ticking.get();
            window.makeContent = [](const PanelContentContext& context) {
                return std::make_unique<test::SamplePanelContent>(context, 240);
            };
            window.screens = &screens;
            window.clickMonitor = std::move(monitor);
            window.clock = std::move(ticking);
            auto made = PopupWindow::forState(s, std::move(window));
            popup = made.get();
            return made;
        };
        state = std::make_unique<AppState>(std::move(services));
    }

    // Declared before state, which is given its address: members are destroyed in reverse order,
    // so the screens outlive the state.
    platform::FakeScreenInfo screens;
    std::unique_ptr<AppState> state;
    // This and the two pointers below own nothing and stay null until makePopupWindow has run.
    PopupWindow* popup = nullptr;
    platform::FakeOutsideClickMonitor* clickMonitor = nullptr;
    test::FakePanelClock* clock = nullptr;
};

} // namespace

TEST_F(PopupWindowStateTest, PinningTogglesTheClickMonitorAndAClickDismisses) {
    state->openTool(ToolPanelMode::grammar);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(clickMonitor->isWatching());

    state->togglePin();
    EXPECT_FALSE(clickMonitor->isWatching());
    clickMonitor->clickOutside();
    EXPECT_TRUE(popup->isPanelVisible());

    state->togglePin();
    EXPECT_TRUE(clickMonitor->isWatching());
    clickMonitor->clickOutside();
    EXPECT_FALSE(popup->isPanelVisible());
    EXPECT_FALSE(clickMonitor->isWatching());
}

TEST_F(PopupWindowStateTest, PinnedAtStartTheNextShowInstallsNoClickMonitor) {
    state->togglePin();
    state->openTool(ToolPanelMode::translation);
    EXPECT_FALSE(clickMonitor->isWatching());
    // Pinning leaves out only the click monitor. The key monitor is still installed, so Ctrl+W
    // closes a pinned panel.
    EXPECT_TRUE(popup->hasKeyMonitor());
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup->panel()));
    QTest::keyClick(popup->panel(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(popup->isPanelVisible());
}

TEST_F(PopupWindowStateTest, WideLayoutWidensTheShownPanel) {
    state->openTool(ToolPanelMode::translation);
    const double centre = popup->frame()->x + popup->frame()->width / 2;
    state->toggleWideLayout();
    // 0.25 is enough for the animation to end, so the exact width can be compared. Half of 840 is
    // 420, hence the same centre below.
    clock->advance(0.25);
    EXPECT_EQ(popup->frame()->width, 840);
    EXPECT_EQ(popup->frame()->x + 420, centre);
    state->toggleWideLayout();
    clock->advance(0.25);
    EXPECT_EQ(popup->frame()->width, 440);
}

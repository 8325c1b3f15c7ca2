// The panel on the real X display with a window manager: where it appears, that it takes the
// keyboard, and that a click into another X client dismisses it unless it is pinned.
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "core/UserDefaults.h"
#include "platform/qt/QtScreenInfo.h"

#include "SamplePanelContent.h"
#include "TextWindowClient.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::panel;

namespace {

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr int kWaitMs = 10000;

// Counts the mouse presses that reach the panel.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

class PopupWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = UserDefaults::open();
        for (const char* key : {PopupWindow::kLastHeightKey, PopupWindow::kTopLeftXKey, PopupWindow::kTopLeftYKey})
            store->remove(QLatin1String(key));
        ASSERT_TRUE(pointer.isValid());
        ASSERT_TRUE(keyboard.isValid());
        other = test::TextWindowClient::start(test::TextWindowClient::Toolkit::Qt, QStringLiteral("elsewhere"), false);
        ASSERT_TRUE(other->waitReady());

        PopupWindow::Services services;
        services.isPinned = [this] { return pinned; };
        services.dismissPopup = [this] {
            ++dismissals;
            dismissedAfterOutsideClick = outsideClickSent;
            window->close();
        };
        services.makeContent = [this](const PanelContentContext& context) {
            auto made = std::make_unique<test::SamplePanelContent>(context, 240);
            content = made.get();
            return made;
        };
        services.screens = &screens;
        window = std::make_unique<PopupWindow>(std::move(services));
    }

    void TearDown() override { window.reset(); }

    // The selection: the other client's text field, in the bottom-left convention.
    platform::BottomLeftRect anchor() const {
        const QRect field = other->fieldFrame();
        return platform::toBottomLeft(
            platform::TopLeftRect{double(field.x()), double(field.y()), double(field.width()), double(field.height())},
            screens.screens().front().frame.height);
    }

    bool waitForActivePanel() {
        return QTest::qWaitFor([this] { return window->panel() && window->panel()->isActiveWindow(); }, kWaitMs);
    }

    void clickOther() {
        const QPoint centre = other->fieldFrame().center();
        outsideClickSent = true;
        pointer.click(centre.x(), centre.y());
    }

    platform::QtScreenInfo screens;
    XTestPointer pointer;
    XTestKeyboard keyboard;
    std::unique_ptr<test::TextWindowClient> other;
    std::unique_ptr<PopupWindow> window;
    test::SamplePanelContent* content = nullptr;
    bool pinned = false;
    int dismissals = 0;
    bool outsideClickSent = false;
    bool dismissedAfterOutsideClick = false;
};

} // namespace

TEST_F(PopupWindowX11Test, AppearsAtTheComputedPlaceAndTakesTheKeyboard) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    ASSERT_EQ(dismissals, 0);
    const platform::TopLeftRect expected =
        platform::toTopLeft(*window->frame(), screens.screens().front().frame.height);
    // Beside the field, not over it.
    const QRect field = other->fieldFrame();
    EXPECT_TRUE(expected.y >= field.y() + field.height() + 8 || expected.y + expected.height <= field.y() - 8);

    int x = 0;
    int y = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pointer.rootPosition(xcb_window_t(window->panel()->winId()), x, y) && x == int(expected.x) &&
                   y == int(expected.y);
        },
        kWaitMs))
        << "panel at " << x << ", " << y << " instead of " << expected.x << ", " << expected.y << " beside the field at "
        << field.x() << ", " << field.y();
    EXPECT_EQ(window->panel()->size(), QSize(int(expected.width), int(expected.height)));
    // The window manager framing and placing the panel is no move by the user.
    QCoreApplication::processEvents();
    EXPECT_FALSE(UserDefaults::open()->contains(QLatin1String(PopupWindow::kTopLeftXKey)));

    // Keys typed now reach the panel: Escape from the keyboard dismisses it.
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_FALSE(window->panel());
}

TEST_F(PopupWindowX11Test, ClickInAnotherClientDismissesButOneInThePanelDoesNot) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    // Into the panel's text field: a press on the background would start moving the panel instead.
    PressCounter counter;
    content->field()->installEventFilter(&counter);
    const QPoint inside = content->field()->mapToGlobal(content->field()->rect().center());
    pointer.click(inside.x(), inside.y());
    // The monitor judges a press by where the pointer is when it reads it: the press inside has
    // been read once the panel has it, before the pointer moves on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);

    clickOther();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_TRUE(dismissedAfterOutsideClick);
    EXPECT_FALSE(window->panel());
}

TEST_F(PopupWindowX11Test, PinnedPanelStaysUntilUnpinned) {
    pinned = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    clickOther();
    // The click activates the other client; the pinned panel stays, no longer active.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->panel()->isActiveWindow(); }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(window->isPanelVisible());

    // Escape goes to the other client now, not to the panel.
    keyboard.tapKeysym({}, kEscape);
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);

    pinned = false;
    window->installClickMonitor();
    clickOther();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_FALSE(window->panel());
}

// On Qt's offscreen platform with two screens side by side (two-screens.json): a laptop, the
// primary screen, and a portrait monitor on its right.
#include "KitTestSupport.h"
#include "QtPrinters.h"

#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/toast/Toast.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel::kit;
using namespace vontel::kit::test;

namespace {

QList<SettingsPane> onePane() {
    return {SettingsPane(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gearshape"),
                         [] { return new SettingsPage; })};
}

QString uniqueName() {
    static int n = 0;
    return QStringLiteral("TwoScreens%1.Settings").arg(++n);
}

class TwoScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with the two-screen offscreen configuration";
        laptop = QGuiApplication::primaryScreen();
        portrait = QGuiApplication::screens().at(laptop == QGuiApplication::screens().first() ? 1 : 0);
        ASSERT_EQ(portrait->geometry(), QRect(1440, 0, 1080, 1920));
    }

    QScreen* laptop = nullptr;
    QScreen* portrait = nullptr;
};

} // namespace

// Opened from a tray on the second monitor, the window appears there, not on the primary screen.
TEST_F(TwoScreensTest, TheSettingsWindowOpensCentredOnTheScreenUnderThePointer) {
    QCursor::setPos(portrait->geometry().center());
    SettingsWindow window(onePane(), uniqueName());
    ASSERT_TRUE(window.needsCentering());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    const QRect frame = window.window()->frameGeometry();
    EXPECT_TRUE(portrait->availableGeometry().contains(frame)) << frame;
    EXPECT_NEAR(frame.center().x(), portrait->availableGeometry().center().x(), 1);
    EXPECT_NEAR(frame.center().y(), portrait->availableGeometry().center().y(), 1);

    // Shown again from the other screen, it keeps its place.
    QCursor::setPos(laptop->geometry().center());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.window()->frameGeometry(), frame);

    QCursor::setPos(laptop->geometry().center());
    SettingsWindow other(onePane(), uniqueName());
    other.show();
    EXPECT_TRUE(laptop->availableGeometry().contains(other.window()->frameGeometry()));
}

// A frame saved while another monitor was plugged in, or a window left where a screen went away,
// ends wholly on a screen that is there.
TEST_F(TwoScreensTest, TheSettingsWindowEndsWhollyOnAScreenThatIsThere) {
    QCursor::setPos(laptop->geometry().center());
    SettingsWindow window(onePane(), uniqueName());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));

    // Across both screens: the user put it there, and both are still there.
    window.window()->move(1200, 100);
    QCoreApplication::processEvents();
    window.screensChanged();
    EXPECT_EQ(window.window()->frameGeometry().topLeft(), QPoint(1200, 100));

    // Beyond the portrait monitor's right edge, where a third screen was.
    window.window()->move(2400, 300);
    QCoreApplication::processEvents();
    window.screensChanged();
    QCoreApplication::processEvents();
    EXPECT_TRUE(portrait->availableGeometry().contains(window.window()->frameGeometry()))
        << window.window()->frameGeometry();
    EXPECT_EQ(window.window()->frameGeometry().y(), 300) << "as near to where it was as the screen allows";

    // Hidden there and opened again.
    window.close();
    window.window()->move(-2000, 300);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(laptop->availableGeometry().contains(window.window()->frameGeometry()))
        << window.window()->frameGeometry();
}

TEST_F(TwoScreensTest, AToastOnTheSecondScreenStaysThereWhenTheScreensChange) {
    ManualClock clock;
    Toast::show(QStringLiteral("Copied"), std::nullopt, Qt::white, portrait);
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    const QRect target = toast->targetFrame();
    EXPECT_TRUE(portrait->geometry().contains(target));
    toast->screensChanged();
    EXPECT_EQ(toast->targetFrame(), target);
    Toast::dismiss();
}

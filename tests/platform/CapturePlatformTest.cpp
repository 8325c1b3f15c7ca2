#include "platform/CapturePlatform.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace vontel::platform;

TEST(CapturePlatform, WithoutAnX11DisplayNothingIsTypedOrActivated) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const CapturePlatform platform = CapturePlatform::create();
    EXPECT_FALSE(platform.keys->sendKey(Qt::ControlModifier, Qt::Key_C));
    EXPECT_TRUE(platform.keys->waitForModifiersReleased(std::chrono::milliseconds(0)));
    EXPECT_EQ(platform.windows->activeWindow(), std::nullopt);
    EXPECT_FALSE(platform.windows->activate(WindowId{1}, std::chrono::milliseconds(0)));
    ASSERT_FALSE(platform.screens->screens().empty());
    EXPECT_EQ(platform.screens->screens().front().frame.y, 0) << "the primary screen's bottom edge is the origin";
}

/*
 * Checks two things that need no X server: what CapturePlatform answers under Qt's offscreen
 * platform, and how ServerTime values compare across the wrap of their 32-bit range.
 */
#include "platform/CapturePlatform.h"
#include "platform/ServerTime.h"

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
    // Stops the test here on an empty list, as front() on one is undefined behaviour.
    ASSERT_FALSE(platform.screens->screens().empty());
    EXPECT_EQ(platform.screens->screens().front().frame.y, 0) << "the primary screen's bottom edge is the origin";
}

TEST(ServerTime, TheLaterOfTwoTimesIsTheOneLessThanHalfTheRangeAhead) {
    struct Case {
        ServerTime a;
        ServerTime b;
        bool later;
    };
    // The order follows a - b modulo 2^32: 3 - 0xFFFFFFF0 is 19, so 3 is later. Against 1,
    // 0x80000000 is 0x7FFFFFFF ahead and still later, while 0x80000001 is exactly half the range
    // ahead and is not.
    const Case cases[] = {
        {2, 1, true},
        {1, 2, false},
        {5, 5, false},
        // Past the wrap, 49 days after the server started.
        {3, 0xFFFFFFF0u, true},
        {0xFFFFFFF0u, 3, false},
        {0x80000000u, 1, true},
        {0x80000001u, 1, false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(serverTimeLater(each.a, each.b), each.later) << each.a << " after " << each.b;
}

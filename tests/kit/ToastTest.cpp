/*
 * Checks where a toast rests, how long it stays and how it gives way to the next. The timed tests
 * step a ManualClock by hand, so the stay and the fade are checked to the millisecond without
 * waiting. Placement needs no toast on screen: the frame follows from a size and two rectangles.
 */
#include "KitTestSupport.h"

#include "kit/toast/Toast.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace vontel::kit;
using namespace vontel::kit::test;

TEST(ToastTest, RestsCentredFortyPointsBelowTheAvailableTopAndNoWiderThanTheScreenAllows) {
    // A 1440-point screen whose available area starts 25 points down.
    const QRect screen(0, 0, 1440, 900);
    const QRect available(0, 25, 1440, 875);
    const QRect frame = Toast::frameFor(QSize(200, 44), screen, available);
    EXPECT_EQ(frame.top(), 65);
    // QRect::center rounds down: a 200-wide frame centred on 720 spans 620 to 819, and its centre
    // comes out as 719, hence the added 1.
    EXPECT_EQ(frame.center().x() + 1, 720);
    EXPECT_EQ(Toast::frameFor(QSize(2000, 44), screen, available).width(), 1440 - 80);
}

TEST(ToastTest, StaysTwoSecondsThenFadesAndIsGone) {
    ManualClock clock;
    Toast::show(QStringLiteral("Copied"), QStringLiteral("checkmark"), Qt::green);
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    QPointer<QWidget> panel = toast->panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    clock.advance(1999);
    EXPECT_FALSE(toast->isFading());
    clock.advance(1);
    EXPECT_TRUE(toast->isFading());
    // A fading toast is still the current one; it gives up that place only when the 150 ms fade
    // ends.
    EXPECT_EQ(Toast::current(), toast);
    clock.advance(150);
    EXPECT_EQ(Toast::current(), nullptr);
    EXPECT_TRUE(!panel || !panel->isVisible());
}

TEST(ToastTest, ANewToastReplacesTheCurrentOneAtOnceAndItsDismissalNeverFires) {
    ManualClock clock;
    Toast::show(QStringLiteral("first"));
    // Guarded pointers, since showing the second toast may delete the first and its panel.
    QPointer<Toast> first = Toast::current();
    QPointer<QWidget> firstPanel = first->panel();
    clock.advance(1000);
    Toast::show(QStringLiteral("second"));
    Toast* second = Toast::current();
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(!firstPanel || !firstPanel->isVisible());
    clock.advance(1000); // the first toast's two seconds pass: nothing happens to the second
    EXPECT_EQ(Toast::current(), second);
    EXPECT_FALSE(second->isFading());
    clock.advance(1000);
    EXPECT_TRUE(second->isFading());
    Toast::dismiss();
    EXPECT_EQ(Toast::current(), nullptr);
    // Dismissing with no toast up must be harmless, and the last second gives any timer left from
    // the interrupted fade the chance to fire.
    Toast::dismiss();
    clock.advance(1000);
}

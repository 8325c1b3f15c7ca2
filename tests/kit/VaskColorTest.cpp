/*
 * Checks the palette's light and dark values, the order of its scales and the way a theme supplies
 * the colours for each role. An adaptive colour holds both values and picks one either when
 * resolve is given an appearance or when it is converted to a QColor, which reads the process-wide
 * setting. That setting and the current theme are shared by the whole process, so the fixture puts
 * both back after each test.
 */
#include "kit/colors/VaskColor.h"

#include "platform/Appearance.h"

#include <gtest/gtest.h>

using namespace vontel::kit;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

QColor rgb(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

// Compares the 8-bit channels because QColor's own equality also takes in the colour spec and the
// 16-bit components, which can differ between colours that look the same here.
bool sameRgba(const QColor& a, const QColor& b) {
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue() && a.alpha() == b.alpha();
}

class VaskColorTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a forced appearance or a replaced theme cannot leak
    // into the next test.
    void TearDown() override {
        AppearanceValue::shared().setForced(std::nullopt);
        VaskColor::setTheme(VaskColor::Theme::sand());
    }
};

} // namespace

TEST_F(VaskColorTest, ResolvesEachColourPerAppearance) {
    struct Case {
        const char* name;
        AdaptiveColor color;
        QColor light;
        QColor dark;
    };
    // Alpha is part of what is checked: sandA1 is barely there in light, 3 of 255, and fully
    // transparent in dark, while blueA9 is opaque and the same in both.
    const std::vector<Case> cases{
        {"sand12", VaskColor::sand12(), rgb(33, 32, 28), rgb(238, 238, 236)},
        {"sand1", VaskColor::sand1(), rgb(253, 253, 252), rgb(17, 17, 16)},
        {"sandA1", VaskColor::sandA1(), rgb(0x55, 0x55, 0, 3), rgb(0, 0, 0, 0)},
        {"sandA6", VaskColor::sandA6(), rgb(0x19, 0x13, 0, 0x29), rgb(0xff, 0xfa, 0xed, 0x2d)},
        {"blueA9", VaskColor::blueA9(), rgb(0, 0x90, 0xff), rgb(0, 0x90, 0xff)},
        {"toggleOn", VaskColor::Theme::sand().toggleOn, rgb(0x21, 0x20, 0x1c), rgb(0x62, 0x60, 0x5b)},
        {"panelTint", VaskColor::Theme::sand().panelTint, rgb(0xf6, 0xf4, 0xf0, 0xb3), rgb(0x1b, 0x1b, 0x1a, 0xb3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameRgba(c.color.resolve(Appearance::light), c.light));
        EXPECT_TRUE(sameRgba(c.color.resolve(Appearance::dark), c.dark));
    }
}

TEST_F(VaskColorTest, FollowsTheProcessWideAppearanceWhenRead) {
    // Read once and kept: each comparison below converts this same object to a QColor again, so it
    // must give the dark value and then the light one.
    const AdaptiveColor text = VaskColor::sand12();
    AppearanceValue::shared().setForced(Appearance::dark);
    EXPECT_TRUE(sameRgba(text, rgb(238, 238, 236)));
    AppearanceValue::shared().setForced(Appearance::light);
    EXPECT_TRUE(sameRgba(text, rgb(33, 32, 28)));
}

TEST_F(VaskColorTest, ScalesRunFromTheBackgroundStepToTheTextStep) {
    // Asserted rather than expected, since front, back and the index below would be invalid on an
    // empty or short scale.
    ASSERT_EQ(VaskColor::sandScale().size(), 12u);
    EXPECT_EQ(VaskColor::sandScale().front(), VaskColor::sand1());
    EXPECT_EQ(VaskColor::sandScale().back(), VaskColor::sand12());
    // The index counts from zero and the steps from one, so index 7 is step 8.
    EXPECT_EQ(VaskColor::sandScale()[7], VaskColor::sand8());
    ASSERT_EQ(VaskColor::sandAlphaScale().size(), 12u);
    EXPECT_EQ(VaskColor::sandAlphaScale().front(), VaskColor::sandA1());
    EXPECT_EQ(VaskColor::sandAlphaScale().back(), VaskColor::sandA12());
}

TEST_F(VaskColorTest, TheSandThemeUsesItsPaletteStepsAndAnAssignedThemeReplacesIt) {
    EXPECT_EQ(VaskColor::accent(), VaskColor::sand12());
    EXPECT_EQ(VaskColor::selection(), VaskColor::sandA3());
    EXPECT_EQ(VaskColor::hover(), VaskColor::sandA2());
    EXPECT_EQ(VaskColor::hairline(), VaskColor::sandA6());

    // A changed copy: assigning it alters what hairline() returns, while the built-in sand theme
    // must keep its own value.
    VaskColor::Theme other = VaskColor::Theme::sand();
    other.hairline = VaskColor::blueA9();
    VaskColor::setTheme(other);
    EXPECT_EQ(VaskColor::hairline(), VaskColor::blueA9());
    EXPECT_EQ(VaskColor::Theme::sand().hairline, VaskColor::sandA6());
}

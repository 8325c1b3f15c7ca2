// The desktop's appearance and motion settings on the test session: a settings portal on the
// session bus and an XSETTINGS manager on the display, both as fixtures the test controls.
#include "platform/Appearance.h"
#include "platform/DesktopSettings.h"

#include "FakeSettingsPortal.h"
#include "XSettingsOwner.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace vontel;
using namespace vontel::platform;

namespace vontel::platform {

// Lets settle() stream both values into its failure message. An empty optional prints as "none",
// so that it can be told from "light" or "off", which are answers.
std::ostream& operator<<(std::ostream& out, const DesktopPreferences& value) {
    out << "{appearance ";
    if (value.appearance)
        out << (*value.appearance == Appearance::dark ? "dark" : "light");
    else
        out << "none";
    out << ", reduce motion ";
    if (value.reduceMotion)
        out << (*value.reduceMotion ? "on" : "off");
    else
        out << "none";
    return out << "}";
}

} // namespace vontel::platform

namespace {

constexpr int kWaitMs = 5000;
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");
// These are uint because QVariant::fromValue keeps the C++ type, and the portal's color-scheme is
// an unsigned integer on the bus.
constexpr uint kNoPreference = 0;
constexpr uint kPreferDark = 1;
constexpr uint kPreferLight = 2;

DesktopPreferences preferences(std::optional<Appearance> appearance, std::optional<bool> reduceMotion) {
    return {appearance, reduceMotion};
}

// The animations value is the opposite of reduceMotion: 0 is expected to read as reduced motion, 1
// as not reduced.
test::XSettingsOwner::Settings xsettings(const QString& theme, qint32 animations) {
    return {{QStringLiteral("Net/ThemeName"), theme}, {QStringLiteral("Gtk/EnableAnimations"), animations}};
}

class DesktopSettingsTest : public ::testing::Test {
protected:
    // AppearanceValue::shared() outlives each test, so the settings a test handed to it are let go
    // here and do not reach the next one.
    void TearDown() override { AppearanceValue::shared().followDesktop(nullptr); }

    // Waits until the settings say `expected`; the reads and changes travel through the bus and the X server.
    ::testing::AssertionResult settle(const DesktopSettings& settings, const DesktopPreferences& expected) {
        // qWaitFor runs the event loop between its checks, which lets pending replies and changes
        // arrive, and returns as soon as the values match. The five seconds are only spent on a
        // failure.
        if (QTest::qWaitFor([&] { return settings.preferences() == expected; }, kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "have " << settings.preferences() << ", want " << expected;
    }
};

} // namespace

// The two sources disagree on motion: the portal turns animations off while XSETTINGS has them on,
// so a reduceMotion of true can only come from the portal.
TEST_F(DesktopSettingsTest, ThePortalWinsOverXSettingsAndIsFollowedWhileRunning) {
    test::FakeSettingsPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    portal.set(kAppearance, kColorScheme, QVariant::fromValue(kPreferDark));
    portal.set(kInterface, kAnimations, false);
    test::XSettingsOwner owner;
    ASSERT_TRUE(owner.isValid());
    owner.publish(xsettings(QStringLiteral("Adwaita"), 1));

    auto settings = DesktopSettings::create();
    ASSERT_TRUE(settle(*settings, preferences(Appearance::dark, true)));

    // One key changes at a time, so each wait also shows that the other value was kept: first
    // {light, true}, then {light, false}.
    portal.set(kAppearance, kColorScheme, QVariant::fromValue(kPreferLight));
    EXPECT_TRUE(settle(*settings, preferences(Appearance::light, true)));
    portal.set(kInterface, kAnimations, true);
    EXPECT_TRUE(settle(*settings, preferences(Appearance::light, false)));
}

// The fallback works for each value by itself: a portal that is present but answers 0 for the
// colour scheme leaves it to the theme name, here "Greybird-dark" for dark, and the absent
// animations key leaves motion to the 0 from XSETTINGS.
TEST_F(DesktopSettingsTest, XSettingsAnswerWhatThePortalLeavesOpen) {
    test::FakeSettingsPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    // No preference, and no animations key at all (a portal outside GNOME).
    portal.set(kAppearance, kColorScheme, QVariant::fromValue(kNoPreference));
    test::XSettingsOwner owner;
    ASSERT_TRUE(owner.isValid());
    owner.publish(xsettings(QStringLiteral("Greybird-dark"), 0));

    auto settings = DesktopSettings::create();
    EXPECT_TRUE(settle(*settings, preferences(Appearance::dark, true)));
}

TEST_F(DesktopSettingsTest, XSettingsAloneAreFollowedAsTheyAndTheirOwnerComeAndGo) {
    auto settings = DesktopSettings::create();
    EXPECT_TRUE(settle(*settings, preferences(std::nullopt, std::nullopt)));
    auto& appearance = AppearanceValue::shared();
    // With no desktop preference the appearance comes from the palette, so the style's standard
    // one is set first to give the checks below a known starting point.
    QApplication::setPalette(QApplication::style() ? QApplication::style()->standardPalette() : QPalette());
    // Ownership moves to the shared value here and the local pointer is null from now on, so
    // settle() has to come before this and later checks ask AppearanceValue.
    appearance.followDesktop(std::move(settings));
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);
    EXPECT_FALSE(AppearanceValue::reduceMotion());

    {
        test::XSettingsOwner owner;
        ASSERT_TRUE(owner.isValid());
        owner.publish(xsettings(QStringLiteral("Adwaita-dark"), 1));
        EXPECT_TRUE(QTest::qWaitFor([] { return AppearanceValue::isDark(); }, kWaitMs));
        EXPECT_FALSE(AppearanceValue::reduceMotion());

        // Both values change in one publish, so the wait asks for both at once.
        owner.publish(xsettings(QStringLiteral("Adwaita"), 0));
        EXPECT_TRUE(QTest::qWaitFor([] { return !AppearanceValue::isDark() && AppearanceValue::reduceMotion(); },
                                    kWaitMs));
        // Going back to dark with animations still off makes both values differ from the fallback.
        // Without this step the appearance would already be light when the owner goes, and the
        // wait after the block could not show that it was dropped.
        owner.publish(xsettings(QStringLiteral("Adwaita-dark"), 0));
        EXPECT_TRUE(QTest::qWaitFor([] { return AppearanceValue::isDark(); }, kWaitMs));
    }
    // The settings daemon quits: back to the palette, motion no longer reduced.
    EXPECT_TRUE(QTest::qWaitFor([] { return !AppearanceValue::isDark() && !AppearanceValue::reduceMotion(); },
                                kWaitMs));

    // A second owner appears after the first has gone, and the same settings object has to pick it
    // up.
    test::XSettingsOwner next;
    next.publish(xsettings(QStringLiteral("Adwaita-dark"), 0));
    EXPECT_TRUE(QTest::qWaitFor([] { return AppearanceValue::isDark() && AppearanceValue::reduceMotion(); },
                                kWaitMs));
}

TEST_F(DesktopSettingsTest, AForcedAppearanceStillWinsOverTheDesktop) {
    test::FakeSettingsPortal portal;
    ASSERT_TRUE(portal.isRegistered());
    portal.set(kAppearance, kColorScheme, QVariant::fromValue(kPreferLight));
    auto settings = DesktopSettings::create();
    // Motion stays empty because the portal has no animations key and no XSETTINGS owner is
    // running. Waiting for light before the move means the forced dark below overrides a
    // preference that has already arrived.
    ASSERT_TRUE(settle(*settings, preferences(Appearance::light, std::nullopt)));
    auto& appearance = AppearanceValue::shared();
    appearance.followDesktop(std::move(settings));
    appearance.setForced(Appearance::dark);
    EXPECT_EQ(AppearanceValue::current(), Appearance::dark);
    // Lifting the override brings back the desktop's light at once, so forcing hides the followed
    // value and does not replace it.
    appearance.setForced(std::nullopt);
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);
}

/*
 * Pins the colour palette, the theme tokens that refer to it and the card shadows to fixed values.
 * A palette step is a function returning a shared colour with a light and a dark variant, and the
 * table test compares both variants with expected hex and alpha. Theme tokens are then checked by
 * address, which makes them the same object as their step, so the values need testing only once.
 * The last parts cover tokens with values of their own, resolution against the current appearance,
 * and the shadow layers.
 */
#include "widgets/theme/Color.h"
#include "widgets/theme/RadixColor.h"
#include "widgets/theme/Theme.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

// 8-bit channels rounded from the stored colour, as the palette's published hex values are.
QString hex(const QColor& color) {
    // Each channel is padded to two digits, so 11 gives "0B" and not "B". Alpha is left out here,
    // and the tests compare it separately.
    return QStringLiteral("#%1%2%3")
        .arg(qRound(color.redF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(color.greenF() * 255), 2, 16, QLatin1Char('0'))
        .arg(qRound(color.blueF() * 255), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// One palette step with its expected values. The step is kept as a function pointer, so building
// the table calls no colour code and the test can call the same step twice.
struct StepCase {
    const char* name;
    const Color& (*step)();
    const char* lightHex;
    double lightAlpha;
    const char* darkHex;
    double darkAlpha;
};

// Opaque steps have alpha 1. Translucent ones list the colour before blending, so their hex alone
// does not show how they look on a background.
const StepCase kSteps[] = {
    {"amber9", &Color::amber9, "#FFC53D", 1, "#FFC53D", 1},
    {"amber11", &Color::amber11, "#915930", 1, "#FFCC4D", 1},
    {"blue9", &Color::blue9, "#0091FF", 1, "#0091FF", 1},
    {"blue11", &Color::blue11, "#0B68CB", 1, "#6BC1FF", 1},
    {"blueA9", &Color::blueA9, "#0091FF", 1, "#0091FF", 1},
    {"green9", &Color::green9, "#30A46C", 1, "#30A46C", 1},
    {"green11", &Color::green11, "#18794E", 1, "#3DD68C", 1},
    {"green12", &Color::green12, "#193B2D", 1, "#B1F1CB", 1},
    {"greenA2", &Color::greenA2, "#00C43B", 0.051, "#00FB00", 0.022},
    {"greenA3", &Color::greenA3, "#02BA3C", 0.087, "#00FC7A", 0.07},
    {"greenA4", &Color::greenA4, "#01A635", 0.134, "#00FD90", 0.109},
    {"red9", &Color::red9, "#E5484D", 1, "#E5484D", 1},
    {"red11", &Color::red11, "#C62A2F", 1, "#FF8589", 1},
    {"red12", &Color::red12, "#641723", 1, "#FFD1D9", 1},
    {"redA2", &Color::redA2, "#FF0505", 0.032, "#FE0019", 0.074},
    {"sand7", &Color::sand7, "#D3D2CE", 1, "#4C4B47", 1},
    {"sand9", &Color::sand9, "#8D8D86", 1, "#6F6D66", 1},
    {"sand11", &Color::sand11, "#63635E", 1, "#B2B1AA", 1},
    {"sand12", &Color::sand12, "#21201C", 1, "#EEEEEC", 1},
    {"sandA2", &Color::sandA2, "#292905", 0.028, "#FFFFB2", 0.013},
    {"sandA3", &Color::sandA3, "#222201", 0.059, "#FDFDE0", 0.07},
    {"sandA4", &Color::sandA4, "#191902", 0.087, "#FFFFEB", 0.104},
    {"sandA5", &Color::sandA5, "#121201", 0.114, "#FEF7E1", 0.139},
    {"sandA9", &Color::sandA9, "#0F0F00", 0.475, "#FFFAE7", 0.377},
    {"sandA12", &Color::sandA12, "#060500", 0.891, "#FFFFFD", 0.927},
};

} // namespace

TEST(Palette, EveryStepMatchesThePublishedValuesInBothAppearances) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        const Color& step = c.step();
        EXPECT_EQ(hex(step.light()), c.lightHex);
        // QColor keeps 16 bits per channel, so a stored alpha is off by less than 0.00001. An
        // 8-bit alpha would fail: 0.022 would become 6/255, about 0.0235.
        EXPECT_NEAR(step.light().alphaF(), c.lightAlpha, 1e-4);
        EXPECT_EQ(hex(step.dark()), c.darkHex);
        EXPECT_NEAR(step.dark().alphaF(), c.darkAlpha, 1e-4);
        // A second call must return the same object. The token test below relies on this when it
        // compares addresses.
        EXPECT_EQ(&step, &c.step()) << "a step is made once and shared";
    }
}

TEST(Palette, StepsAreBuiltFromTheLightAndDarkScalesOfOneName) {
    // Compared as whole colours, alpha included, so a step that mixes up the light and dark scales
    // fails even where the hex values are close.
    EXPECT_EQ(Color::sand7().light(), RadixColor::sand::sand7());
    EXPECT_EQ(Color::sand7().dark(), RadixColor::sandDark::sand7());
    EXPECT_EQ(Color::greenA3().light(), RadixColor::greenA::greenA3());
    EXPECT_EQ(Color::greenA3().dark(), RadixColor::greenDarkA::greenA3());
    // Equal by value only; the two steps need not be the same object.
    EXPECT_EQ(Color::blueA9(), Color::blue9());
}

TEST(Palette, HueIsAFractionOfAFullTurnWhateverItsSign) {
    EXPECT_EQ(hex(RadixColor::hsb(0, 1, 1, 1)), "#FF0000");
    EXPECT_EQ(hex(RadixColor::hsb(360, 1, 1, 1)), "#FF0000");
    // -120 degrees wraps to 240, which is pure blue.
    EXPECT_EQ(hex(RadixColor::hsb(-120, 1, 1, 1)), "#0000FF");
    // Without saturation the hue has no effect. A brightness of 0.5 gives 127.5, which rounds to
    // 128, or 80 in hex.
    EXPECT_EQ(hex(RadixColor::hsb(120, 0, 0.5, 1)), "#808080");
}

TEST(ThemeTokens, EachTokenIsItsPaletteStep) {
    // Holds references and not copies, because the loop compares the addresses of token and step.
    struct TokenCase {
        const char* name;
        const Color& token;
        const Color& step;
    };
    const TokenCase tokens[] = {
        {"Neutral.bgSubtle", Theme::Neutral::bgSubtle(), Color::sandA2()},
        {"Neutral.bgElement", Theme::Neutral::bgElement(), Color::sandA3()},
        {"Neutral.bgHover", Theme::Neutral::bgHover(), Color::sandA4()},
        {"Neutral.bgActive", Theme::Neutral::bgActive(), Color::sandA5()},
        {"Neutral.borderStrong", Theme::Neutral::borderStrong(), Color::sand7()},
        {"Neutral.textLow", Theme::Neutral::textLow(), Color::sand11()},
        {"Neutral.textHigh", Theme::Neutral::textHigh(), Color::sand12()},
        {"Green.bgSubtle", Theme::Green::bgSubtle(), Color::greenA2()},
        {"Green.bgInteractive", Theme::Green::bgInteractive(), Color::greenA3()},
        {"Green.bgHover", Theme::Green::bgHover(), Color::greenA4()},
        {"Green.solid", Theme::Green::solid(), Color::green9()},
        {"Green.textLow", Theme::Green::textLow(), Color::green11()},
        {"Green.textHigh", Theme::Green::textHigh(), Color::green12()},
        {"Red.bgSubtle", Theme::Red::bgSubtle(), Color::redA2()},
        {"Red.solid", Theme::Red::solid(), Color::red9()},
        {"Red.textLow", Theme::Red::textLow(), Color::red11()},
        {"Red.textHigh", Theme::Red::textHigh(), Color::red12()},
        {"Blue.solid", Theme::Blue::solid(), Color::blue9()},
        {"Blue.textLow", Theme::Blue::textLow(), Color::blue11()},
        {"Amber.solid", Theme::Amber::solid(), Color::amber9()},
        {"Amber.textLow", Theme::Amber::textLow(), Color::amber11()},
    };
    for (const TokenCase& c : tokens) {
        SCOPED_TRACE(c.name);
        // Comparing addresses is stricter than comparing values: a token with its own equal colour
        // would fail. A token that is moved to another step needs its row changed here.
        EXPECT_EQ(&c.token, &c.step);
    }
}

TEST(ThemeTokens, TheTokensOfTheirOwn) {
    // Fully transparent in both appearances. The check leaves the red, green and blue values open.
    EXPECT_EQ(Theme::Panel::bg().light().alpha(), 0);
    EXPECT_EQ(Theme::Panel::bg().dark().alpha(), 0);

    const Color& amber = Theme::Amber::bgSubtle();
    EXPECT_EQ(amber.light(), QColor(0xFA, 0xF6, 0xE9));
    EXPECT_EQ(hex(amber.dark()), "#3C3C36");
    // The dark variant is translucent, and hex() drops alpha, so it needs this separate check.
    EXPECT_NEAR(amber.dark().alphaF(), 0.26, 1e-4);
}

TEST(ThemeTokens, ResolveAgainstTheProcessWideAppearanceEachTime) {
    auto& appearance = AppearanceValue::shared();
    // The reference is taken before the appearance is forced. Both checks use it, so resolved()
    // has to look up the appearance on each call and may not keep an earlier answer.
    const Color& text = Theme::Neutral::textHigh();
    appearance.setForced(Appearance::dark);
    EXPECT_EQ(text.resolved(), text.dark());
    EXPECT_EQ(hex(Theme::Amber::textLow().resolved()), "#FFCC4D");
    appearance.setForced(Appearance::light);
    EXPECT_EQ(text.resolved(), text.light());
    EXPECT_EQ(hex(Theme::Amber::textLow().resolved()), "#915930");
    // This test has no fixture to clean up after it. The checks above are non-fatal, so this line
    // is reached even when one fails, and later tests do not inherit a forced appearance.
    appearance.setForced(std::nullopt);
}

TEST(ThemeShadows, CardListsPerAppearance) {
    const ShadowLayers light = Theme::Shadow::cardLight();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(light.size(), 2);
    // The expected colour is built from fractions, as an alpha of 0.32 has no exact 8-bit value
    // (0.32 * 255 = 81.6) and QColor compares the finer stored channels.
    EXPECT_EQ(light[0], (ShadowSpec{QColor::fromRgbF(79 / 255.f, 52 / 255.f, 34 / 255.f, 0.32f), 0.3, 0, 0}));
    EXPECT_EQ(light[1], (ShadowSpec{QColor::fromRgbF(79 / 255.f, 52 / 255.f, 34 / 255.f, 0.035f), 3, 0, 1}));

    const ShadowLayers dark = Theme::Shadow::cardDark();
    ASSERT_EQ(dark.size(), 3);
    EXPECT_EQ(dark[0].color, QColor::fromRgbF(1, 1, 1, 0.32f));
    EXPECT_EQ(dark[0].radius, 0.5);
    EXPECT_EQ(dark[1], (ShadowSpec{QColor::fromRgbF(66 / 255.f, 71 / 255.f, 76 / 255.f, 0.06f), 4, 0, 4}));
    EXPECT_EQ(dark[2], (ShadowSpec{QColor(12, 12, 12), 24, 0, 8}));
}

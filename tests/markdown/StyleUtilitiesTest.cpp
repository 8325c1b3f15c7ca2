/*
 * Checks the colour, URL, font and appearance helpers by the results a caller sees: hex strings,
 * decoded addresses, font sizes and weights, resolved colours. The larger checks run a local table
 * of cases through one function and name the row with SCOPED_TRACE, so a failure tells which input
 * broke. No fixture is shared. The current appearance behind AppAppearanceValue outlasts a call,
 * and the last test reads it before writing it.
 */
#include "markdown/style/Color.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/utilities/AppAppearance.h"
#include "markdown/utilities/ColorHex.h"
#include "markdown/utilities/MixedEncodingUrl.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPalette>

#include <cmath>

using namespace vontel::markdown;

TEST(ColorHexTest, WritesRgbOrAlphaFirstArgb) {
    struct Case {
        const char* name;
        QColor color;
        bool includeAlpha;
        const char* hex;
    };
    // Half alpha is 127.5 of 255 and is expected as 80 hex, which is 128; 0.2 is 51, or 33 hex. An
    // alpha below one is written even when the flag does not ask for it, and an invalid colour
    // comes out as black rather than as an empty string.
    const Case cases[] = {
        {"opaque red", QColor::fromRgbF(1, 0, 0), false, "#FF0000"},
        {"opaque red with alpha", QColor::fromRgbF(1, 0, 0), true, "#FFFF0000"},
        {"translucent red even without alpha", QColor::fromRgbF(1, 0, 0, 0.5f), false, "#80FF0000"},
        {"0.2 gives 33", QColor::fromRgbF(0.2f, 0.2f, 0.2f), false, "#333333"},
        {"invalid colour", QColor(), false, "#000000"},
        {"hsv colour is converted", QColor::fromHsv(120, 255, 255), false, "#00FF00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toHexString(c.color, c.includeAlpha), QString::fromLatin1(c.hex));
    }
}

TEST(ColorHexTest, ReadsTheThreeLengthsWithOrWithoutPrefixes) {
    struct Case {
        const char* name;
        const char* hex;
        // An empty optional means that the text must be refused.
        std::optional<QColor> color;
    };
    const QColor orange = QColor::fromRgbF(1, 0x88 / 255.0f, 0);
    // In the short form a digit stands for itself twice: 8 / 15 equals 0x88 / 255, so #F80 is the
    // same orange as #FF8800. In "#12345Z" the length of six is accepted, but reading ends after
    // five digits. The value is then 0x012345, which splits into 01, 23 and 45.
    const Case cases[] = {
        {"argb", "#80FF0000", QColor::fromRgbF(1, 0, 0, 128 / 255.0f)},
        {"white space around", "  #ff8800\n", orange},
        {"0x prefix", "0xFF8800", orange},
        {"no prefix", "FF8800", orange},
        {"short form", "#F80", QColor::fromRgbF(1, 8 / 15.0f, 0)},
        {"four characters", "#FF88", std::nullopt},
        {"empty", "", std::nullopt},
        {"lone hash", "#", std::nullopt},
        {"no hex digit", "#ZZZZZZ", std::nullopt},
        {"scanner stops at a non-digit", "#12345Z", QColor::fromRgbF(0x01 / 255.0f, 0x23 / 255.0f, 0x45 / 255.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QColor> color = colorFromHex(QString::fromLatin1(c.hex));
        // Stops the test on a mismatch, because the expected optional is dereferenced below
        // whenever a colour was read.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            // Comparing the hex forms with alpha compares 8 bits a channel. QColor's own equality
            // would also see the finer 16-bit values it stores, which can differ through rounding.
            EXPECT_EQ(toHexString(*color, true), toHexString(*c.color, true));
        }
    }
    // A translucent colour survives writing and reading.
    const QColor translucent = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    // The flag is false, yet the alpha must be written because the colour is translucent: 0.5
    // gives 80, then 0.2, 0.4 and 0.6 give 33, 66 and 99.
    EXPECT_EQ(toHexString(*colorFromHex(toHexString(translucent, false)), false), QStringLiteral("#80336699"));
}

TEST(MixedEncodingUrlTest, DecodesOnlyWhatTheParserRejects) {
    struct Case {
        const char* name;
        const char* destination;
        const char* url;  // nullptr: no URL
    };
    // %2520 is an escaped percent sign followed by 20: one decoding gives %20, a second one a
    // space. "a b%2520c" therefore ends with both gaps written as %20, while the first row keeps
    // its %2520 because that address is accepted as it stands.
    const Case cases[] = {
        {"accepted unchanged, escapes kept", "https://e.com/a%20b?q=%2520", "https://e.com/a%20b?q=%2520"},
        {"raw space becomes %20, line feeds and tabs go", "https://e.com/a b\n\tc", "https://e.com/a%20bc"},
        {"first accepted decoded form", "https://e%2Ecom/x", "https://e.com/x"},
        {"decoding three passes at most", "a b%2520c", "a%20b%20c"},
        {"bare percent goes to the fallback", "https://e.com/100% sure", nullptr},
        {"relative reference", "docs/page.html", "docs/page.html"},
        {"non-ASCII path", "https://zh.wikipedia.org/wiki/\u4E2D\u6587", "https://zh.wikipedia.org/wiki/\u4E2D\u6587"},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUrl> url = urlFromMixedEncodingString(QString::fromUtf8(c.destination));
        if (c.url == nullptr) {
            // The streamed part is evaluated when the check fails, and then the optional does hold
            // a URL to print.
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
        } else {
            ASSERT_TRUE(url.has_value());
            // The expected text goes through QUrl as well, so both sides are compared in fully
            // escaped form and the Chinese path matches whichever way it was written.
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), QUrl(QString::fromUtf8(c.url)).toString(QUrl::FullyEncoded));
        }
    }
}

TEST(MixedEncodingUrlTest, PercentDecodingRejectsBrokenEscapes) {
    // One call decodes one level: %2520 becomes %20 and is not decoded again to a space.
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("a%20b%2520")), QStringLiteral("a b%20"));
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("100%")), std::nullopt);
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("%zz")), std::nullopt);
    // The escape itself is well formed, but the byte FF cannot occur in UTF-8, so the result is no
    // text. The three bytes E4 B8 AD below are one character.
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("%FF")), std::nullopt);
    EXPECT_EQ(removingPercentEncoding(QStringLiteral("%E4%B8%AD")), QStringLiteral("\u4E2D"));
}

TEST(TypographyTest, PresetsHaveTheirSizesFacesAndMetrics) {
    struct Case {
        const char* name;
        TextFonts fonts;
        qreal size;
        qreal letterSpacing;
        qreal lineHeight;
    };
    // The letter spacing of the three larger presets is minus one hundredth of their size, such as
    // -0.28 at 28 points; base and small have none.
    const Case cases[] = {
        {"base", Typography::baseTextFonts(), 17, 0, 26},
        {"extra large", Typography::extraLargeTextFonts(), 28, -0.28, 32},
        {"large", Typography::largeTextFonts(), 24, -0.24, 32},
        {"medium", Typography::mediumTextFonts(), 20, -0.2, 26},
        {"small", Typography::smallTextFonts(), 15, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fontPointSize(c.fonts.normal), c.size);
        EXPECT_EQ(c.fonts.normal.weight(), QFont::Normal);
        // The bold and italic faces are optional and are dereferenced right after this, so the
        // test must stop here if one is absent.
        ASSERT_TRUE(c.fonts.bold && c.fonts.italic && c.fonts.boldItalic);
        EXPECT_EQ(c.fonts.bold->weight(), QFont::DemiBold);
        EXPECT_TRUE(c.fonts.italic->italic());
        EXPECT_TRUE(c.fonts.boldItalic->italic());
        EXPECT_EQ(c.fonts.boldItalic->weight(), QFont::DemiBold);
        // Present even when zero.
        EXPECT_EQ(c.fonts.preferredLetterSpacing, std::optional<qreal>(c.letterSpacing));
        EXPECT_EQ(c.fonts.preferredLineHeight, std::optional<qreal>(c.lineHeight));
        // The exact value depends on the metrics of the font that is installed, so only its lower
        // bound is checked.
        EXPECT_GE(c.fonts.extraLineSpacing(), 0);
    }
    EXPECT_EQ(Typography::baseTextFonts(), Typography::baseTextFonts());
    EXPECT_NE(Typography::baseTextFonts(), Typography::smallTextFonts());
}

TEST(TypographyTest, ExtraLineSpacingFillsUpToThePreferredHeight) {
    TextFonts fonts = Typography::baseTextFonts();
    const QFontMetricsF metrics(fonts.normal);
    // The sum is rounded up before it is compared with the preferred height. With metrics adding
    // up to 19.3 the natural height is 20, and a preferred height of 25 leaves 5 to add.
    const qreal natural = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    fonts.preferredLineHeight = natural + 5;
    EXPECT_DOUBLE_EQ(fonts.extraLineSpacing(), 5);
    // A preferred height below the natural one must not give a negative spacing, which would push
    // lines into each other. Having no preferred height, as below, adds nothing either.
    fonts.preferredLineHeight = natural - 1;
    EXPECT_DOUBLE_EQ(fonts.extraLineSpacing(), 0);
    fonts.preferredLineHeight.reset();
    EXPECT_DOUBLE_EQ(fonts.extraLineSpacing(), 0);
}

TEST(ColorTest, DynamicColoursResolvePerAppearance) {
    const Color dynamic = Color::dynamic(QColor(Qt::white), QColor(Qt::black));
    EXPECT_EQ(dynamic.resolved(AppAppearance::light), QColor(Qt::white));
    EXPECT_EQ(dynamic.resolved(AppAppearance::dark), QColor(Qt::black));
    EXPECT_TRUE(dynamic.isDynamic());
    const Color fixed(QColor(Qt::red));
    EXPECT_EQ(fixed.resolved(AppAppearance::dark), QColor(Qt::red));
    EXPECT_NE(fixed, dynamic);

    // Every token has both variants, and the default text reads on its own background.
    const Color text = ColorTokens::foregroundPrimary750();
    EXPECT_TRUE(text.light().isValid() && text.dark().isValid());
    // Lightness runs from 0 to 255, so the two bounds ask equally much: at least 155 away from
    // white in the light variant and from black in the dark one.
    EXPECT_LT(text.light().lightness(), 100);
    EXPECT_GT(text.dark().lightness(), 155);
    // Five percent of 255 is 12.75, which rounds to 13.
    EXPECT_EQ(ColorTokens::overlayBlack5().light().alpha(), 13);
}

TEST(AppAppearanceTest, StartsDarkAndFollowsUpdates) {
    // Holds as long as nothing in the same process has updated the value before, so an earlier
    // test that calls update must put dark back.
    EXPECT_EQ(AppAppearanceValue::current(), AppAppearance::dark);
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    AppAppearanceValue::update(light);
    EXPECT_EQ(AppAppearanceValue::current(), AppAppearance::light);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_EQ(AppAppearanceValue::appearanceOf(dark), AppAppearance::dark);
    // Besides checking the overload that takes an appearance directly, this leaves the value as
    // the test found it.
    AppAppearanceValue::update(AppAppearance::dark);
    EXPECT_EQ(AppAppearanceValue::current(), AppAppearance::dark);
}

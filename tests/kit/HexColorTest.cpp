/*
 * Runs HexColor::parse over a table of strings, comparing first whether a colour came back and
 * then its four channels against values built from 0 to 255 bytes. A second test feeds it
 * characters outside ASCII.
 */
#include "kit/colors/HexColor.h"

#include <gtest/gtest.h>

using vontel::kit::HexColor;

namespace {

struct ParseCase {
    const char* text;
    std::optional<HexColor> expected;
};

// Divides by 255.0, so 255 becomes exactly 1.0 and the default alpha is opaque. In #fffaed2d the
// last pair is the alpha: 2d is 45, so 45 / 255.
HexColor bytes(int r, int g, int b, int a = 255) { return {r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }

} // namespace

TEST(HexColorTest, ParsesSixAndEightDigitsAndRejectsEverythingElse) {
    const std::vector<ParseCase> cases{
        {"#fdfdfc", bytes(253, 253, 252)},
        {"fdfdfc", bytes(253, 253, 252)},
        {"#FDFDFC", bytes(253, 253, 252)},
        {"#fffaed2d", bytes(255, 250, 237, 45)},
        {"#00000000", bytes(0, 0, 0, 0)},
        {"#0090ff", bytes(0, 144, 255)},
        {"##fdfdfc", std::nullopt},
        {"#fdfdf", std::nullopt},
        {"#fdfdfc8", std::nullopt},
        {"#fdfdfc800", std::nullopt},
        {"#fdfdfg", std::nullopt},
        {"#fdfd fc", std::nullopt},
        {"#+dfdfc", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = HexColor::parse(QString::fromLatin1(c.text));
        // Ends the test on a mismatch, so the comparisons below never dereference an empty
        // expected value.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (!parsed)
            continue;
        EXPECT_DOUBLE_EQ(parsed->red, c.expected->red);
        EXPECT_DOUBLE_EQ(parsed->green, c.expected->green);
        EXPECT_DOUBLE_EQ(parsed->blue, c.expected->blue);
        EXPECT_DOUBLE_EQ(parsed->alpha, c.expected->alpha);
    }
}

TEST(HexColorTest, RejectsDigitsBeyondAscii) {
    // Full-width digits and letters are digits to Unicode, not to a colour string.
    EXPECT_FALSE(HexColor::parse(u"#ｆｄｆｄｆｃ"));
    // Six characters follow the #, so the length is right and the digits themselves must be
    // refused.
    EXPECT_FALSE(HexColor::parse(u"#١٢٣٤٥٦"));
}

/*
 * Checks the parser for the XSETTINGS property data that desktops publish over X11. The test
 * helper encodes a sample in either byte order, and the parser must return its integers and
 * strings or reject the data as a whole.
 */
#include "platform/x11/XSettings.h"

#include "XSettingsOwner.h"

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::platform;

namespace {

const test::XSettingsOwner::Settings kSample{
    {QStringLiteral("Net/ThemeName"), QStringLiteral("Adwaita-dark")},
    {QStringLiteral("Gtk/CursorThemeColor"), QColor(10, 20, 30)},
    {QStringLiteral("Gtk/EnableAnimations"), qint32(0)},
    {QStringLiteral("Xft/DPI"), qint32(-1)},
};

} // namespace

TEST(XSettingsTest, ReadsIntegersAndStringsInEitherByteOrderAndSkipsColours) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "most significant byte first" : "least significant byte first");
        const auto settings = parseXSettings(test::XSettingsOwner::encode(kSample, 7, bigEndian));
        ASSERT_TRUE(settings);
        // Four settings go in and three come out: the colour is stepped over, and the entries
        // behind it must still be found.
        EXPECT_EQ(settings->size(), 3);
        EXPECT_EQ(settings->value(QStringLiteral("Net/ThemeName")), XSettingValue(QStringLiteral("Adwaita-dark")));
        EXPECT_EQ(settings->value(QStringLiteral("Gtk/EnableAnimations")), XSettingValue(qint32(0)));
        EXPECT_EQ(settings->value(QStringLiteral("Xft/DPI")), XSettingValue(qint32(-1)));
    }
}

TEST(XSettingsTest, MalformedDataIsRejectedWithoutReadingPastTheEnd) {
    const QByteArray whole = test::XSettingsOwner::encode(kSample, 1, false);
    // Each proper prefix has to be rejected, from no bytes up to one byte short.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly that size, so the sanitizer sees any read beyond it.
        const QByteArray cut(whole.constData(), length);
        EXPECT_FALSE(parseXSettings(cut));
    }
    QByteArray unknownType = whole;
    // The header takes 12 bytes, so byte 12 is the first setting's type; 0, 1 and 2 are the
    // defined ones.
    unknownType[12] = char(9);
    EXPECT_FALSE(parseXSettings(unknownType));
    QByteArray hugeString = test::XSettingsOwner::encode({{QStringLiteral("A"), QStringLiteral("b")}}, 1, false);
    // With the name "A" padded to four bytes, the value's length sits in bytes 24 to 27. Least
    // significant byte first, these two changes make it 0x7f0000ff, far more than the data holds.
    hugeString[24] = char(0xff);
    hugeString[27] = char(0x7f);
    EXPECT_FALSE(parseXSettings(hugeString));
}

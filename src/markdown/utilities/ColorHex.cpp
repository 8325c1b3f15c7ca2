/*
 * Converts colours to hexadecimal text and back. Both directions put alpha in front of red, green
 * and blue.
 */
#include "markdown/utilities/ColorHex.h"

#include <cmath>

namespace vontel::markdown {

namespace {

// 0.5 becomes 127.5, which rounds to 128.
int toByte(float component) {
    return static_cast<int>(std::round(component * 255.0f));
}

// Pads to two digits, so 10 gives "0A" and the channels keep their places in the text.
QString hexByte(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString toHexString(const QColor& color, bool includeAlpha) {
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor srgb = color.toRgb();
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    srgb.getRgbF(&red, &green, &blue, &alpha);
    const QString rgb = hexByte(toByte(red)) + hexByte(toByte(green)) + hexByte(toByte(blue));
    // A half-transparent red fails this test even when alpha was not asked for, and comes out as
    // "#80FF0000".
    if (!includeAlpha && alpha >= 1.0f)
        return QLatin1Char('#') + rgb;
    return QLatin1Char('#') + hexByte(toByte(alpha)) + rgb;
}

std::optional<QColor> colorFromHex(const QString& hex) {
    QString text = hex.trimmed();
    text.remove(QLatin1Char('#'));
    text.remove(QStringLiteral("0x"));
    text.remove(QStringLiteral("0X"));
    if (text.isEmpty())
        return std::nullopt;

    // Like a scanner: the leading hex digits make the number, whatever follows them.
    quint64 value = 0;
    qsizetype digits = 0;
    for (const QChar c : text) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0 || !c.isLetterOrNumber())
            break;
        // Very long input shifts its top bits out, but the switch below accepts no length above
        // eight.
        value = (value << 4) | static_cast<quint64>(digit);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;

    // The length of the whole remaining text picks the form. "#FF8000" leaves six characters and
    // 0xFF8000: red 255, green 128, blue 0.
    switch (text.size()) {
    case 8:
        return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                                (value & 0xFF) / 255.0f, ((value >> 24) & 0xFF) / 255.0f);
    case 6:
        return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                                (value & 0xFF) / 255.0f, 1.0f);
    case 3:
        // Dividing one digit by 15 equals doubling it: 8/15 is 0x88/255.
        return QColor::fromRgbF(((value >> 8) & 0xF) / 15.0f, ((value >> 4) & 0xF) / 15.0f, (value & 0xF) / 15.0f,
                                1.0f);
    default:
        return std::nullopt;
    }
}

}  // namespace vontel::markdown

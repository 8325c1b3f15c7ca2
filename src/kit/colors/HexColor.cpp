/*
 * Packs six or eight hex digits into one 32-bit number and cuts it back into bytes.
 */
#include "kit/colors/HexColor.h"

namespace vontel::kit {

std::optional<HexColor> HexColor::parse(QStringView text) {
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits; eight digits fill the 32 bits exactly,
        // which the length check above relies on.
        value = value << 4 | quint32(digit);
    }
    const auto byte = [value](int shift) { return double((value >> shift) & 0xff) / 255.0; };
    if (text.size() == 6)
        return HexColor{byte(16), byte(8), byte(0), 1.0};
    // "#11223380" has red 0x11 at bit 24 and alpha 0x80, or 128 / 255, at bit 0.
    return HexColor{byte(24), byte(16), byte(8), byte(0)};
}

} // namespace vontel::kit

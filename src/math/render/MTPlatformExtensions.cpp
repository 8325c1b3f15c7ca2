/*
 * Converts hex strings to colours, and reads or replaces the background a widget fills itself with
 * through its palette.
 */
#include "math/render/MTPlatformExtensions.h"

#include <QWidget>

#include <limits>

namespace vontel::math {

namespace {

// Reads like a hexadecimal scanner: leading white space and an optional 0x are skipped, digits are
// read while they last, an overflow saturates, and no digits read as 0.
quint32 scanHex(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // Clamping to one past the 32-bit maximum keeps a long run of digits from wrapping the
        // 64-bit value, yet still marks it as too large for the return below.
        value = std::min<quint64>(value * 16 + quint64(digit), quint64(std::numeric_limits<quint32>::max()) + 1);
    }
    return value > std::numeric_limits<quint32>::max() ? std::numeric_limits<quint32>::max() : quint32(value);
}

} // namespace

std::optional<QColor> colorFromHexString(const QString& string) {
    if (string.isEmpty() || string.front() != u'#')
        return std::nullopt;
    QString rest = string.mid(1);
    // Each digit is doubled: "#f80" becomes "ff8800", which gives red 255, green 136 and blue 0.
    if (rest.size() == 3)
        rest = QString(rest[0]).repeated(2) + QString(rest[1]).repeated(2) + QString(rest[2]).repeated(2);
    // Missing digits are not an error: "#12" scans as 0x12 and sets blue alone to 18, and a lone
    // "#" gives opaque black.
    const quint32 value = scanHex(rest);
    return QColor::fromRgbF(float(((value >> 16) & 0xff) / 255.0), float(((value >> 8) & 0xff) / 255.0),
                            float((value & 0xff) / 255.0), 1.0f);
}

QColor backgroundColor(const QWidget& view) {
    if (!view.autoFillBackground())
        return Qt::transparent;
    return view.palette().color(view.backgroundRole());
}

void setBackgroundColor(QWidget& view, const QColor& color) {
    QPalette palette = view.palette();
    palette.setColor(view.backgroundRole(), color);
    view.setPalette(palette);
    // Without this flag the widget would not paint the new colour, and backgroundColor would go on
    // returning transparent.
    view.setAutoFillBackground(true);
}

} // namespace vontel::math

/*
 * Turns an inline formula's data into compact JSON bytes and back. Writing measures each text
 * first: when all are ASCII, one buffer of exactly the right size is filled, otherwise the JSON is
 * appended piece by piece as UTF-8. Both routes share the escape table, the key fragments and the
 * printed size, so they follow the same format. Reading uses Qt's JSON parser and looks members up
 * by name, so those names and the key fragments must stay in step.
 */
#include "markdown/inline/LatexAttachmentData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vontel::markdown {

namespace {

const QString kLatex = QStringLiteral("latex");
const QString kFontSize = QStringLiteral("fontSize");
const QString kLightTextColor = QStringLiteral("lightTextColor");
const QString kDarkTextColor = QStringLiteral("darkTextColor");
const QString kWrittenLatex = QStringLiteral("writtenLatex");

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape letter of a character JSON writes as a backslash and a letter; 0 for any other.
char shortEscape(unsigned char c) {
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
    }
}

// The bytes the text takes as a JSON string, quotes included; -1 for text beyond ASCII, which
// takes the general path. Colours and nearly all formulas are ASCII.
qsizetype asciiJsonLength(const QString& text) {
    qsizetype length = 2;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return -1;
        length += shortEscape(static_cast<unsigned char>(unit)) != 0 ? 2 : unit < 0x20 ? 6 : 1;
    }
    return length;
}

// Writes an ASCII text measured by asciiJsonLength.
char* writeAscii(char* out, const QString& text) {
    *out++ = '"';
    for (const QChar c : text) {
        const auto byte = static_cast<unsigned char>(c.unicode());
        if (const char escaped = shortEscape(byte)) {
            *out++ = '\\';
            *out++ = escaped;
        } else if (byte < 0x20) {
            out = std::copy_n("\\u00", 4, out);
            *out++ = kHexDigits[byte >> 4];
            *out++ = kHexDigits[byte & 0xF];
        } else {
            *out++ = static_cast<char>(byte);
        }
    }
    *out++ = '"';
    return out;
}

// Copies bytes that need no escape in whole stretches. Bytes from 0x80 up count as plain, so a
// multi-byte character is never split.
void appendJsonString(QByteArray& json, const QString& text) {
    json += '"';
    const QByteArray utf8 = text.toUtf8();
    const char* const data = utf8.constData();
    // Start of the stretch not yet copied. In a"b the quote at index 1 flushes the a and moves
    // this to 2; the append after the loop then copies the b.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        json.append(data + plain, i - plain);
        plain = i + 1;
        if (const char escaped = shortEscape(byte)) {
            json += '\\';
            json += escaped;
            continue;
        }
        json += "\\u00";
        json += kHexDigits[byte >> 4];
        json += kHexDigits[byte & 0xF];
    }
    json.append(data + plain, utf8.size() - plain);
    json += '"';
}

// A size as JSON writes it. Sizes are nearly always whole points; those print without the general
// number formatter and without a text on the heap.
class NumberText {
public:
    explicit NumberText(double value) {
        constexpr double kExactIntegerLimit = 1e4;
        // Whole values below 10000 take at most five characters, as in -9999, so they fit the
        // digits. Negative zero goes to the general formatter, because the cast to int would drop
        // its sign.
        if (std::abs(value) < kExactIntegerLimit && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
            m_length = std::to_chars(std::begin(m_digits), std::end(m_digits), static_cast<int>(value)).ptr - m_digits;
            return;
        }
        m_general = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
    // The view points into this object, which must outlive it. Length 0 marks the general form,
    // since a printed integer has at least one digit.
    QByteArrayView view() const { return m_length > 0 ? QByteArrayView(m_digits, m_length) : QByteArrayView(m_general); }

private:
    char m_digits[8] = {};
    qsizetype m_length = 0;
    QByteArray m_general;
};

// Each fragment brings its own brace or comma, so the optional last member can be left out without
// mending separators.
constexpr QByteArrayView kLatexKey = "{\"latex\":";
constexpr QByteArrayView kFontSizeKey = ",\"fontSize\":";
constexpr QByteArrayView kLightKey = ",\"lightTextColor\":";
constexpr QByteArrayView kDarkKey = ",\"darkTextColor\":";
constexpr QByteArrayView kWrittenKey = ",\"writtenLatex\":";

char* write(char* out, QByteArrayView bytes) {
    return std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

// Written by hand: one formula per inline span makes QJsonDocument the bulk of a conversion.
std::optional<QByteArray> LatexAttachmentData::toJson() const {
    if (!std::isfinite(fontSize))
        return std::nullopt;
    const NumberText number(fontSize);
    const QByteArrayView size = number.view();
    const qsizetype latexLength = asciiJsonLength(latex);
    const qsizetype lightLength = asciiJsonLength(lightTextColor);
    const qsizetype darkLength = asciiJsonLength(darkTextColor);
    // Absent counts as 0, not as the -1 that forces the general path.
    const qsizetype writtenLength = writtenLatex ? asciiJsonLength(*writtenLatex) : 0;
    if (latexLength >= 0 && lightLength >= 0 && darkLength >= 0 && writtenLength >= 0) {
        // All ASCII: measured first, so the text is made once at its size.
        QByteArray json(kLatexKey.size() + latexLength + kFontSizeKey.size() + size.size() + kLightKey.size() +
                            lightLength + kDarkKey.size() + darkLength +
                            (writtenLatex ? kWrittenKey.size() + writtenLength : 0) + 1,
                        Qt::Uninitialized);
        // These writes must match the sum above in pieces and condition: the buffer starts
        // uninitialised and no write checks its end. For x^2, size 16, #000000 and #FFFFFF without
        // a written form, the sum is 9 + 5 + 12 + 2 + 18 + 9 + 17 + 9 + 1 = 82.
        char* out = write(json.data(), kLatexKey);
        out = writeAscii(out, latex);
        out = write(out, kFontSizeKey);
        out = write(out, size);
        out = write(out, kLightKey);
        out = writeAscii(out, lightTextColor);
        out = write(out, kDarkKey);
        out = writeAscii(out, darkTextColor);
        if (writtenLatex) {
            out = write(out, kWrittenKey);
            out = writeAscii(out, *writtenLatex);
        }
        *out = '}';
        return json;
    }
    QByteArray json;
    // Only an estimate; escapes and multi-byte characters may need more, and appending then grows
    // the array.
    json.reserve(latex.size() + (writtenLatex ? writtenLatex->size() + 16 : 0) + 96);
    json += kLatexKey;
    appendJsonString(json, latex);
    json += kFontSizeKey;
    json += size;
    json += kLightKey;
    appendJsonString(json, lightTextColor);
    json += kDarkKey;
    appendJsonString(json, darkTextColor);
    if (writtenLatex) {
        json += kWrittenKey;
        appendJsonString(json, *writtenLatex);
    }
    json += '}';
    return json;
}

std::optional<LatexAttachmentData> LatexAttachmentData::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue latex = object.value(kLatex);
    const QJsonValue fontSize = object.value(kFontSize);
    const QJsonValue light = object.value(kLightTextColor);
    const QJsonValue dark = object.value(kDarkTextColor);
    const QJsonValue written = object.value(kWrittenLatex);
    // A missing member reads as undefined and fails its type test, so only writtenLatex may be
    // left out; null is rejected there too. Values are not checked further: a colour may be any
    // text.
    if (!latex.isString() || !fontSize.isDouble() || !light.isString() || !dark.isString() ||
        !(written.isUndefined() || written.isString()))
        return std::nullopt;
    return LatexAttachmentData{latex.toString(), fontSize.toDouble(), light.toString(), dark.toString(),
                               written.isString() ? std::optional(written.toString()) : std::nullopt};
}

}  // namespace vontel::markdown

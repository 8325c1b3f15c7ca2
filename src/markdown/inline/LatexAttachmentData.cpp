#include "markdown/inline/LatexAttachmentData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace vontel::markdown {

namespace {

const QString kLatex = QStringLiteral("latex");
const QString kFontSize = QStringLiteral("fontSize");
const QString kLightTextColor = QStringLiteral("lightTextColor");
const QString kDarkTextColor = QStringLiteral("darkTextColor");
const QString kWrittenLatex = QStringLiteral("writtenLatex");

// ASCII text, as colours and nearly all formulas are, is written straight into the buffer;
// other text takes the general path.
bool appendAscii(QByteArray& json, const QString& text) {
    const qsizetype start = json.size();
    json.resize(start + 2 * text.size());
    char* const begin = json.data() + start;
    char* out = begin;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        char escaped = 0;
        switch (unit) {
        case u'"': escaped = '"'; break;
        case u'\\': escaped = '\\'; break;
        case u'\n': escaped = 'n'; break;
        case u'\r': escaped = 'r'; break;
        case u'\t': escaped = 't'; break;
        default:
            if (unit < 0x20 || unit > 0x7E) {
                json.truncate(start);
                return false;
            }
            *out++ = static_cast<char>(unit);
            continue;
        }
        *out++ = '\\';
        *out++ = escaped;
    }
    json.truncate(start + (out - begin));
    return true;
}

void appendJsonString(QByteArray& json, const QString& text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    json += '"';
    if (appendAscii(json, text)) {
        json += '"';
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    const char* const data = utf8.constData();
    qsizetype plain = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        json.append(data + plain, i - plain);
        plain = i + 1;
        switch (byte) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            json += "\\u00";
            json += kHexDigits[byte >> 4];
            json += kHexDigits[byte & 0xF];
        }
    }
    json.append(data + plain, utf8.size() - plain);
    json += '"';
}

// Sizes are nearly always whole points; those print without the general number formatter.
QByteArray numberText(double value) {
    constexpr double kExactIntegerLimit = 1e4;
    if (std::abs(value) < kExactIntegerLimit && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

// Written by hand: one formula per inline span makes QJsonDocument the bulk of a conversion.
std::optional<QByteArray> LatexAttachmentData::toJson() const {
    if (!std::isfinite(fontSize))
        return std::nullopt;
    QByteArray json;
    json.reserve(latex.size() + (writtenLatex ? writtenLatex->size() + 16 : 0) + 96);
    json += "{\"latex\":";
    appendJsonString(json, latex);
    json += ",\"fontSize\":";
    json += numberText(fontSize);
    json += ",\"lightTextColor\":";
    appendJsonString(json, lightTextColor);
    json += ",\"darkTextColor\":";
    appendJsonString(json, darkTextColor);
    if (writtenLatex) {
        json += ",\"writtenLatex\":";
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
    if (!latex.isString() || !fontSize.isDouble() || !light.isString() || !dark.isString() ||
        !(written.isUndefined() || written.isString()))
        return std::nullopt;
    return LatexAttachmentData{latex.toString(), fontSize.toDouble(), light.toString(), dark.toString(),
                               written.isString() ? std::optional(written.toString()) : std::nullopt};
}

}  // namespace vontel::markdown

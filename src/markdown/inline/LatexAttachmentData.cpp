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

void appendJsonString(QByteArray& json, const QString& text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    json += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (byte < 0x20) {
                json += "\\u00";
                json += kHexDigits[byte >> 4];
                json += kHexDigits[byte & 0xF];
            } else {
                json += c;
            }
        }
    }
    json += '"';
}

}  // namespace

// Written by hand: one formula per inline span makes QJsonDocument the bulk of a conversion.
std::optional<QByteArray> LatexAttachmentData::toJson() const {
    if (!std::isfinite(fontSize))
        return std::nullopt;
    QByteArray json;
    json.reserve(latex.size() + 96);
    json += "{\"latex\":";
    appendJsonString(json, latex);
    json += ",\"fontSize\":";
    json += QByteArray::number(fontSize, 'g', QLocale::FloatingPointShortest);
    json += ",\"lightTextColor\":";
    appendJsonString(json, lightTextColor);
    json += ",\"darkTextColor\":";
    appendJsonString(json, darkTextColor);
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
    if (!latex.isString() || !fontSize.isDouble() || !light.isString() || !dark.isString())
        return std::nullopt;
    return LatexAttachmentData{latex.toString(), fontSize.toDouble(), light.toString(), dark.toString()};
}

}  // namespace vontel::markdown

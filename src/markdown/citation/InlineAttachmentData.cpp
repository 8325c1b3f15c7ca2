/*
 * Converts a citation's data to compact JSON and back. Both directions share the key constants and
 * rawValue(), so fromJson() looks for the names that toJson() writes. Reading is strict: it gives
 * up at the first check that fails and never returns partly filled data.
 */
#include "markdown/citation/InlineAttachmentData.h"

#include "markdown/utilities/MixedEncodingUrl.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vontel::markdown {

namespace {

const QString kType = QStringLiteral("type");
const QString kTitle = QStringLiteral("title");
const QString kAccessibilityLabel = QStringLiteral("accessibilityLabel");
const QString kUrl = QStringLiteral("url");

}  // namespace

QString rawValue(AttachmentType type) {
    switch (type) {
    case AttachmentType::citation: return QStringLiteral("citation");
    }
    // Reached only by a value outside the enumeration; the result is a null string.
    return {};
}

QByteArray InlineAttachmentData::toJson() const {
    QJsonObject object;
    object.insert(kType, rawValue(type));
    object.insert(kTitle, title);
    object.insert(kAccessibilityLabel, accessibilityLabel);
    object.insert(kUrl, url.toString(QUrl::FullyEncoded));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InlineAttachmentData> InlineAttachmentData::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(kType);
    const QJsonValue title = object.value(kTitle);
    const QJsonValue label = object.value(kAccessibilityLabel);
    const QJsonValue url = object.value(kUrl);
    // A missing key reads as undefined, which is no string, so this one test covers absent and
    // wrongly typed members. Empty strings pass.
    if (!type.isString() || !title.isString() || !label.isString() || !url.isString())
        return std::nullopt;
    // No other type gets past this point, which is why the result below can name it outright.
    if (type.toString() != rawValue(AttachmentType::citation))
        return std::nullopt;
    const std::optional<QUrl> parsed = urlFromString(url.toString());
    if (!parsed)
        return std::nullopt;
    return InlineAttachmentData{AttachmentType::citation, title.toString(), label.toString(), *parsed};
}

}  // namespace vontel::markdown

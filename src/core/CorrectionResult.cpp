/*
 * Reads correction results from JSON and writes them back under the same keys. Reading is strict
 * about the corrected text alone: without it the whole result is refused, while a malformed
 * correction is dropped and other fields fall back to a default or stay unset.
 */
#include "CorrectionResult.h"

#include <QJsonArray>

namespace vontel {

namespace {

const QString kDefaultPattern = QStringLiteral("Correction");

// A missing key, a null and a value of another type all give nullopt; an empty string counts as
// present and is kept.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QString defaultExplanation(const QString& pattern, const QString& corrected) {
    return QStringLiteral("「") + pattern + QStringLiteral("」这里需要改成 “") + corrected +
           QStringLiteral("”，这样更符合你想表达的意思。");
}

} // namespace

std::optional<Correction> Correction::fromJson(const QJsonObject& object) {
    const auto original = optionalString(object, QStringLiteral("original"));
    const auto corrected = optionalString(object, QStringLiteral("corrected"));
    if (!original || !corrected)
        return std::nullopt;
    Correction c;
    c.original = *original;
    c.corrected = *corrected;
    c.pattern = optionalString(object, QStringLiteral("pattern")).value_or(kDefaultPattern);
    // Needs c.pattern and c.corrected set first, as the default sentence quotes both; value_or
    // builds that sentence even when an explanation was given.
    c.explanation = optionalString(object, QStringLiteral("explanation")).value_or(defaultExplanation(c.pattern, c.corrected));
    return c;
}

QJsonObject Correction::toJson() const {
    return QJsonObject{{QStringLiteral("original"), original},
                       {QStringLiteral("corrected"), corrected},
                       {QStringLiteral("pattern"), pattern},
                       {QStringLiteral("explanation"), explanation}};
}

std::optional<CorrectionResult> CorrectionResult::fromJson(const QJsonObject& object, QString* error) {
    const QJsonValue text = object.value(QStringLiteral("corrected_text"));
    if (!text.isString()) {
        // A JSON null is not undefined, so it is reported as not a string. On success *error is
        // left as it was.
        if (error) {
            *error = text.isUndefined() ? QStringLiteral("missing key \"corrected_text\"")
                                        : QStringLiteral("\"corrected_text\" is not a string");
        }
        return std::nullopt;
    }
    CorrectionResult result;
    result.correctedText = text.toString();
    const QJsonValue has = object.value(QStringLiteral("has_corrections"));
    // Anything but a real boolean, the string "false" included, reads as true; the flag is not
    // checked against the list.
    result.hasCorrections = has.isBool() ? has.toBool() : true;
    result.translation = optionalString(object, QStringLiteral("translation"));
    result.tip = optionalString(object, QStringLiteral("tip"));
    const QJsonValue list = object.value(QStringLiteral("corrections"));
    if (list.isArray()) {
        for (const QJsonValue& element : list.toArray()) {
            // Bad elements go one by one: of three, one without "original", two are kept in their
            // order.
            if (!element.isObject())
                continue;
            if (auto correction = Correction::fromJson(element.toObject()))
                result.corrections.append(*correction);
        }
    }
    return result;
}

QJsonObject CorrectionResult::toJson() const {
    QJsonArray list;
    for (const Correction& c : corrections)
        list.append(c.toJson());
    QJsonObject object{{QStringLiteral("corrected_text"), correctedText},
                       {QStringLiteral("has_corrections"), hasCorrections},
                       {QStringLiteral("corrections"), list}};
    // An unset optional leaves its key out, which fromJson() reads back as unset; an empty string
    // is written.
    if (translation)
        object.insert(QStringLiteral("translation"), *translation);
    if (tip)
        object.insert(QStringLiteral("tip"), *tip);
    return object;
}

} // namespace vontel

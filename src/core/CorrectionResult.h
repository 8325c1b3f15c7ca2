#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vontel {

// One change the model proposes. Also the wire form of an element of the grammar answer's "corrections".
struct Correction {
    QString original;
    QString corrected;
    QString pattern;
    QString explanation;

    // Two corrections of the same phrase to the same replacement are one for grouping.
    QString id() const { return original + QLatin1Char('-') + corrected; }

    // Lenient: only "original" and "corrected" are required.
    static std::optional<Correction> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    bool operator==(const Correction&) const = default;
};

// A grammar result, decoded leniently so an imperfect model reply still yields something usable.
struct CorrectionResult {
    QString correctedText;
    bool hasCorrections = true;
    QList<Correction> corrections;
    std::optional<QString> translation;
    std::optional<QString> tip;

    // Fails (nullopt, with a reason in *error) only when "corrected_text" is missing or not a string.
    static std::optional<CorrectionResult> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;

    bool operator==(const CorrectionResult&) const = default;
};

} // namespace vontel

#pragma once

#include "CorrectionResult.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QUuid>

#include <variant>

namespace vontel {

// One result of this run, listed in the status menu. Lives in memory only.
struct HistoryEntry {
    struct Translation {
        QString text;
        bool operator==(const Translation&) const = default;
    };
    using Payload = std::variant<CorrectionResult, Translation>;

    QUuid id;
    QString originalText;
    QStringList contextNotes;
    Payload payload;
    QDateTime createdAt;

    // Month abbreviated, day, hour (with AM/PM where the locale uses one) and minute; no year, no
    // seconds. Without a locale, in the interface language's.
    QString timeLabel() const;
    QString timeLabel(const QLocale& locale) const;

    bool operator==(const HistoryEntry&) const = default;
};

} // namespace vontel

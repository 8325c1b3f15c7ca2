/*
 * Renders an entry's creation time as a short label in a locale's own order and hour cycle, with
 * ICU choosing the pattern and a fixed Qt pattern standing in when ICU fails.
 */
#include "HistoryEntry.h"

#include "Localization.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace vontel {

namespace {

// Abbreviated month, day, locale's preferred hour cycle, minute.
constexpr const char16_t* kTimeLabelSkeleton = u"MMMdjmm";

QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace

QString HistoryEntry::timeLabel() const { return timeLabel(Localization::locale()); }

QString HistoryEntry::timeLabel(const QLocale& locale) const {
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return QLocale(locale).toString(createdAt.toLocalTime(), QStringLiteral("MMM d HH:mm"));
    // ICU calls do nothing once status holds a failure, so the one check below covers both the
    // pattern and the formatter.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(kTimeLabelSkeleton), status);
    icu::SimpleDateFormat formatter(pattern, icuLocale, status);
    if (U_FAILURE(status))
        return QLocale(locale).toString(createdAt.toLocalTime(), QStringLiteral("MMM d HH:mm"));
    icu::UnicodeString out;
    // UDate counts milliseconds since the epoch in UTC and the formatter applies the time zone
    // itself, so no toLocalTime() here.
    formatter.format(static_cast<UDate>(createdAt.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

} // namespace vontel

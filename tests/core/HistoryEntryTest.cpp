/*
 * Checks the label that shows when a history entry was made, first for a locale passed in, then
 * for the one the entry picks itself from the interface language. Cases list pieces of text that
 * must or must not occur, so the order and punctuation of a locale's format stay free. The second
 * test changes state of the whole process and puts the default locale back at its end.
 */
#include "core/HistoryEntry.h"
#include "core/Localization.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

using vontel::HistoryEntry;

namespace {

HistoryEntry entryAt(const QTime& time) {
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.payload = HistoryEntry::Translation{"text"};
    entry.createdAt = QDateTime(QDate(2026, 3, 7), time); // local time
    return entry;
}

} // namespace

TEST(HistoryEntryTimeLabel, HasMonthDayHourMinuteAndNoSecondsOrYear) {
    // Neither 37 nor 2026 can arise from the other fields: in 3月7日 a character stands between the
    // 3 and the 7.
    const HistoryEntry entry = entryAt(QTime(14, 5, 37));
    struct Case {
        const char* locale;
        QStringList mustContain;
    };
    // The Chinese case asks only for the minutes, which leaves a 12-hour or a 24-hour clock open.
    const Case cases[] = {
        {"en_US", {"Mar", "7", "2:05", "PM"}},
        {"en_GB", {"Mar", "7", "14:05"}},
        {"zh_CN", {"3月", "7", "05"}},
        {"de_DE", {"7", "14:05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString label = entry.timeLabel(QLocale(QString::fromLatin1(c.locale)));
        for (const QString& part : c.mustContain)
            EXPECT_TRUE(label.contains(part)) << label.toStdString();
        EXPECT_FALSE(label.contains("37")) << label.toStdString();
        EXPECT_FALSE(label.contains("2026")) << label.toStdString();
    }
}

TEST(HistoryEntryTimeLabel, SpeaksTheInterfaceLanguageWhateverTheRegion) {
    const HistoryEntry entry = entryAt(QTime(23, 13));
    const QLocale regional = QLocale();
    // The region stays American for every case, so Chinese text in a label can only come from the
    // interface language.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    struct Case {
        const char* interface;
        QStringList mustContain;
        QStringList mustNotContain;
    };
    const Case cases[] = {
        {"zh-Hant", {"3月", "7"}, {"Mar"}},
        {"zh-Hans", {"3月", "7"}, {"Mar"}},
        {"en-US", {"Mar", "7", "11:13"}, {"月"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interface);
        // A stored choice would win over the preferred languages set on the next line.
        vontel::UserDefaults::open()->remove(vontel::Localization::kSelectionKey);
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(c.interface)});
        const QString label = entry.timeLabel();
        for (const QString& part : c.mustContain)
            EXPECT_TRUE(label.contains(part)) << label.toStdString();
        for (const QString& part : c.mustNotContain)
            EXPECT_FALSE(label.contains(part)) << label.toStdString();
    }
    vontel::Localization::setPreferredLanguagesForTesting(std::nullopt);
    QLocale::setDefault(regional);
}

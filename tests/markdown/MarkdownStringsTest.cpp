/*
 * Checks the interface texts of the Markdown views: that the translations are complete, how
 * lookups fall back, and that labels follow the current language. Lookups with an explicit
 * language code are compared with label functions that use the running language. That language is
 * state shared by the whole process, so the tests that change it put it back at their end.
 */
#include "core/Localization.h"
#include "markdown/utilities/MarkdownStrings.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QRegularExpression>

using vontel::markdown::MarkdownStrings;

namespace {

// Collects the placeholders of a text, such as %1 and %2 from "%1 of %2". Sorting lets a
// translation put them in another order, while repeats are kept, so a placeholder used twice in
// one language and once in another still counts as a difference.
QStringList placeholders(const QString& text) {
    QStringList found;
    auto matches = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (matches.hasNext())
        found << matches.next().captured();
    found.sort();
    return found;
}

}  // namespace

TEST(MarkdownStringsTest, EveryLanguageHasEveryTextWithTheSamePlaceholders) {
    for (const QString& key : MarkdownStrings::keys()) {
        // Keeps the UTF-8 bytes alive for the whole loop body, because constData only points into
        // them.
        const QByteArray name = key.toUtf8();
        const QString english = MarkdownStrings::lookup(name.constData(), QStringLiteral("en"));
        EXPECT_EQ(english, MarkdownStrings::defaultValue(name.constData())) << name.constData();
        for (const char* language : {"zh-Hans", "zh-Hant"}) {
            SCOPED_TRACE(std::string(language) + " " + name.constData());
            const QString translated = MarkdownStrings::lookup(name.constData(), QString::fromLatin1(language));
            EXPECT_FALSE(translated.isEmpty());
            // Text equal to the English one counts as untranslated, since a lookup may fall back
            // to English.
            EXPECT_NE(translated, english);
            EXPECT_EQ(placeholders(translated), placeholders(english));
        }
    }
}

TEST(MarkdownStringsTest, FormatsAndFallsBack) {
    // An unknown language gives the English text, and an unknown key comes back as itself.
    EXPECT_EQ(MarkdownStrings::lookup(MarkdownStrings::kCodeCopyKey, QStringLiteral("xx")), QStringLiteral("Copy"));
    EXPECT_EQ(MarkdownStrings::lookup("no_such_key"), QStringLiteral("no_such_key"));
    EXPECT_EQ(MarkdownStrings::lookup(MarkdownStrings::kCodeCopiedKey, QStringLiteral("zh-Hans")), QStringLiteral("已复制"));
    // The test environment runs in English.
    EXPECT_EQ(MarkdownStrings::listDescription(3), QStringLiteral("List with 3 items"));
    EXPECT_EQ(MarkdownStrings::listItemDescription(MarkdownStrings::listDescription(3), 2, QStringLiteral("milk")),
              QStringLiteral("List with 3 items, item 2: milk"));
    EXPECT_EQ(MarkdownStrings::tablePositionDescription(1, 4, 2, 3), QStringLiteral("Row 1 of 4, Column 2 of 3"));
    EXPECT_EQ(MarkdownStrings::codeCopyLabel(), QStringLiteral("Copy"));
}

TEST(MarkdownStringsTest, TextsFollowTheInterfaceLanguageOfTheMomentNotOfFirstUse) {
    // Reading the label before the first switch would expose a value cached on first use.
    EXPECT_EQ(MarkdownStrings::codeCopyLabel(), QStringLiteral("Copy"));
    for (const auto& [language, copy, copied] :
         {std::tuple{"zh-Hant", "複製", "已複製"}, std::tuple{"zh-Hans", "复制", "已复制"}, std::tuple{"en", "Copy", "Copied"}}) {
        SCOPED_TRACE(language);
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(language)});
        EXPECT_EQ(MarkdownStrings::codeCopyLabel(), QString::fromUtf8(copy));
        EXPECT_EQ(MarkdownStrings::codeCopiedLabel(), QString::fromUtf8(copied));
    }
    // Drops the override for later tests. The loop uses only EXPECT checks, which do not return
    // early, so a failure still reaches this line.
    vontel::Localization::setPreferredLanguagesForTesting(std::nullopt);
}

TEST(MarkdownStringsTest, TextsFollowTheLanguageChosenWhileRunning) {
    using vontel::AppLanguage;
    using vontel::Localization;
    // Fixes what AppLanguage::system resolves to: with en-US preferred, the last case must give
    // Copy even though Chinese was applied just before it.
    Localization::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
    EXPECT_EQ(MarkdownStrings::codeCopyLabel(), QStringLiteral("Copy"));
    for (const auto& [language, code, copy] :
         {std::tuple{AppLanguage::zhHans, "zh-Hans", "复制"}, std::tuple{AppLanguage::zhHant, "zh-Hant", "複製"},
          std::tuple{AppLanguage::en, "en", "Copy"}, std::tuple{AppLanguage::zhHans, "zh-Hans", "复制"},
          std::tuple{AppLanguage::system, "en", "Copy"}}) {
        SCOPED_TRACE(vontel::rawValue(language).toStdString());
        Localization::apply(language);
        EXPECT_EQ(MarkdownStrings::codeCopyLabel(), QString::fromUtf8(copy));
        // Fetches the pattern by explicit code, so the expected text does not depend on the
        // language just applied.
        const QString list = MarkdownStrings::lookup(MarkdownStrings::kListKey, QString::fromLatin1(code));
        EXPECT_EQ(MarkdownStrings::listDescription(2), Localization::format(list, {QStringLiteral("2")}));
    }
    Localization::setPreferredLanguagesForTesting(std::nullopt);
}

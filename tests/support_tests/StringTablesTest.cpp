/*
 * Checks the translation source tables against each other and against what the running lookup
 * returns. The fixture parses one .ts file per language into an id-to-text map, and the tests
 * compare key sets, numbered arguments and looked-up strings across those maps. The first two
 * tests use only the parsed files, while the last one switches the language through Localization
 * and reads each text back with L(). The language choice lives in user defaults, so it is cleared
 * before and after each test.
 */
#include "core/Localization.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

using namespace vontel;

namespace {

using Table = QMap<QString, QString>;

struct Language {
    AppLanguage language;
    const char* code;
};

constexpr Language kLanguages[] = {
    {AppLanguage::en, "en"},
    {AppLanguage::zhHans, "zh-Hans"},
    {AppLanguage::zhHant, "zh-Hant"},
};

// Reads the source table the build compiles, so the test sees every key, not only the ones it names.
Table readTable(const QString& code) {
    // The macro is a string literal joined at compile time, so the code "zh-Hans" opens
    // vontel_zh-Hans.ts in that directory.
    QFile file(QStringLiteral(VONTEL_STRINGS_DIR "/vontel_") + code + QStringLiteral(".ts"));
    if (!file.open(QIODevice::ReadOnly)) {
        // The failure is recorded without stopping, and the caller gets an empty table. For "en"
        // the assertion in SetUp then ends the test; for another language the key comparison
        // fails.
        ADD_FAILURE() << "cannot open " << file.fileName().toStdString();
        return {};
    }
    Table table;
    QXmlStreamReader xml(&file);
    // Both strings outlive one pass of the loop, because the source and translation elements
    // arrive after the message element that carries their id.
    QString id;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
            EXPECT_EQ(source, id) << code.toStdString();
        } else if (xml.name() == QLatin1String("translation")) {
            // Checked before the insert, since QMap::insert would silently replace the earlier
            // text of a repeated id.
            EXPECT_FALSE(table.contains(id)) << code.toStdString() << " repeats " << id.toStdString();
            table.insert(id, xml.readElementText());
        }
    }
    // atEnd() is also true after a parse error, so a broken file ends the loop early with a
    // partial table. Only this check tells that apart from a complete one.
    EXPECT_FALSE(xml.hasError()) << code.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

// The distinct %N arguments of a text, sorted, as one readable string.
std::string placeholders(const QString& text) {
    // For "%2 of %1, %1" the result is "%1 %2": repeats count once and order is ignored, so a
    // translation may reorder or repeat its arguments.
    static const QRegularExpression pattern(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : pattern.globalMatch(text)) {
        if (!found.contains(match.captured()))
            found.append(match.captured());
    }
    found.sort();
    return found.join(' ').toStdString();
}

class StringTables : public ::testing::Test {
protected:
    void SetUp() override {
        resetLanguage();
        for (const Language& l : kLanguages)
            tables.insert(l.code, readTable(l.code));
        // With an empty English table the loops over its keys would run zero times and pass, so
        // the test stops here.
        ASSERT_FALSE(tables.value("en").isEmpty());
    }
    void TearDown() override { resetLanguage(); }

    static void resetLanguage() {
        auto defaults = UserDefaults::open();
        defaults->remove(Localization::kSelectionKey);
        defaults->remove(Localization::kAppleLanguagesKey);
        Localization::setPreferredLanguagesForTesting(QStringList{"en-US"});
    }

    QMap<QString, Table> tables;
};

} // namespace

TEST_F(StringTables, EveryLanguageTranslatesEveryKey) {
    const Table& english = tables.value("en");
    for (const Language& l : kLanguages) {
        const Table& table = tables.value(l.code);
        // Comparing whole sets catches a key that is extra in a translation as well as a missing
        // one; the loop below walks only the English keys.
        EXPECT_EQ(QSet<QString>(table.keyBegin(), table.keyEnd()), QSet<QString>(english.keyBegin(), english.keyEnd()))
            << l.code;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            SCOPED_TRACE(std::string(l.code) + " " + it.key().toStdString());
            EXPECT_FALSE(table.value(it.key()).trimmed().isEmpty());
        }
    }
}

TEST_F(StringTables, FormatArgumentsAgreeAcrossLanguages) {
    // Matches printf and Cocoa forms such as %@, %d and %ld. Numbered arguments such as %1 do not
    // match.
    static const QRegularExpression foreignStyle(QStringLiteral("%(@|l?[dsuf])"));
    const Table& english = tables.value("en");
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        for (const Language& l : kLanguages) {
            SCOPED_TRACE(std::string(l.code) + " " + it.key().toStdString());
            const QString text = tables.value(l.code).value(it.key());
            EXPECT_EQ(placeholders(text), placeholders(it.value()));
            EXPECT_FALSE(foreignStyle.match(text).hasMatch()) << text.toStdString();
        }
    }
}

TEST_F(StringTables, LookupServesTheCompiledTableOfTheChosenLanguage) {
    for (const Language& l : kLanguages) {
        Localization::apply(l.language);
        // Fatal, because with the wrong language active nearly each lookup below would fail and
        // hide the cause.
        ASSERT_EQ(Localization::effectiveCode(), l.code);
        const Table& table = tables.value(l.code);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            SCOPED_TRACE(std::string(l.code) + " " + it.key().toStdString());
            EXPECT_EQ(L(it.key()).toStdString(), it.value().toStdString());
        }
    }
    Localization::apply(AppLanguage::zhHans);
    // The loop above compares texts with their placeholders still in them; these two literals
    // check that an argument is filled in as well.
    EXPECT_EQ(L("updater.menu.updateTo", "2.1.0").toStdString(), "更新到版本 2.1.0…");
    Localization::apply(AppLanguage::zhHant);
    EXPECT_EQ(L("provider.connected", "mimo-v2.5").toStdString(), "連線成功 · 模型 mimo-v2.5");
}

/*
 * Checks how the interface language is chosen, stored and applied, how texts are looked up and
 * filled in, and how raw values turn into languages and writing scenes. The fixture's tests work
 * on state the whole process shares: the stored defaults, the preferred languages and the current
 * table of texts. Tests that hand over their whole input as arguments go without the fixture and
 * mostly run through a table of cases.
 */
#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "core/WritingScene.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <thread>
#include <vector>

using namespace vontel;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    // With no stored choice and English preferred, the effective language starts as English
    // whatever the machine's own settings.
    void SetUp() override {
        auto defaults = UserDefaults::open();
        defaults->remove(Localization::kSelectionKey);
        defaults->remove(Localization::kAppleLanguagesKey);
        Localization::setPreferredLanguagesForTesting(QStringList{"en-US"});
    }
    // Clearing again afterwards keeps the last test's stored choice from reaching tests outside
    // this fixture.
    void TearDown() override { SetUp(); }

    // An absent key gives an invalid QVariant, which is how the tests see that a value was
    // removed.
    static QVariant stored(const char* key) { return UserDefaults::open()->value(QLatin1String(key)); }
};

} // namespace

TEST(LocalizationCode, SystemDefaultFromPreferredLanguages) {
    struct Case {
        QStringList preferred;
        const char* code;
    };
    // The first supported entry wins, not the first entry: fr-FR is passed over and zh-Hant-TW
    // gives zh-Hant. Taiwan, Hong Kong and Macau mean Traditional Chinese in either letter case, a
    // bare zh means Simplified, and a list without a match falls back to English.
    const Case cases[] = {
        {{"fr-FR", "zh-Hant-TW"}, "zh-Hant"},
        {{"de", "zh-CN"}, "zh-Hans"},
        {{"fr", "de"}, "en"},
        {{"en-GB", "zh-Hans"}, "en"},
        {{"zh-HK"}, "zh-Hant"},
        {{"ZH-MO"}, "zh-Hant"},
        {{"zh_TW.UTF-8"}, "zh-Hant"},
        {{"zh"}, "zh-Hans"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.join(',').toStdString());
        EXPECT_EQ(Localization::systemDefaultCode(c.preferred), c.code);
    }
}

TEST_F(LocalizationTest, StoredChoiceWinsAndUnknownMeansSystem) {
    Localization::setPreferredLanguagesForTesting(QStringList{"zh-TW"});
    EXPECT_EQ(Localization::effectiveCode(), "zh-Hant");
    UserDefaults::open()->setValue(Localization::kSelectionKey, "en");
    EXPECT_EQ(Localization::effectiveCode(), "en");
    // An unknown stored value counts as system, so the preferred zh-TW decides again and the
    // earlier choice of en has no effect.
    UserDefaults::open()->setValue(Localization::kSelectionKey, "fr");
    EXPECT_EQ(Localization::selection(), AppLanguage::system);
    EXPECT_EQ(Localization::effectiveCode(), "zh-Hant");
}

TEST_F(LocalizationTest, ApplySwitchesTablesWritesLanguageListAndAnnounces) {
    QSignalSpy spy(&L10n::shared(), &L10n::changed);
    EXPECT_EQ(L("menu.quit"), "Quit Vontel");

    Localization::apply(AppLanguage::zhHans);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(L("menu.quit"), "退出 Vontel");
    EXPECT_EQ(stored(Localization::kAppleLanguagesKey).toStringList(), QStringList{"zh-Hans"});

    Localization::apply(AppLanguage::zhHant);
    EXPECT_EQ(L("menu.quit"), "結束 Vontel");

    // Going back to system removes the language list instead of writing one, and still announces
    // the change, the third in this test.
    Localization::apply(AppLanguage::system);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(stored(Localization::kAppleLanguagesKey).isValid());
    EXPECT_EQ(L("menu.quit"), "Quit Vontel");
}

TEST_F(LocalizationTest, ApplyingTheStoredLanguageDoesNothing) {
    Localization::apply(AppLanguage::en);
    // Removing the list by hand makes a second write visible: were apply to store the language
    // again, the key would be back.
    UserDefaults::open()->remove(Localization::kAppleLanguagesKey);
    QSignalSpy spy(&L10n::shared(), &L10n::changed);
    Localization::apply(AppLanguage::en);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(stored(Localization::kAppleLanguagesKey).isValid());

    // Absent counts as system.
    UserDefaults::open()->remove(Localization::kSelectionKey);
    // The selection was en until the line above removed it; without that, this call would be a
    // real switch and would be announced.
    Localization::apply(AppLanguage::system);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(LocalizationTest, MissingKeyIsShownVerbatim) {
    EXPECT_EQ(L("settings.does.not.exist"), "settings.does.not.exist");
    Localization::apply(AppLanguage::zhHans);
    EXPECT_EQ(L("settings.does.not.exist"), "settings.does.not.exist");
}

TEST_F(LocalizationTest, LookupsFromOtherThreadsDuringSwitchesSeeOneWholeTable) {
    const QStringList known{"Quit Vontel", "退出 Vontel", "結束 Vontel"};
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The second lookup uses a key no table has, so its text must be the key with 7
                // filled in, whichever table is current.
                if (!known.contains(L("menu.quit")) || L("menu.copy.%1", 7) != "menu.copy.7")
                    ++unexpected;
            }
        });
    }
    // Neighbours in the cycle differ, also from the last back to the first, so no call is skipped
    // as already applied. The 200th call has index 3 and ends on system.
    const AppLanguage cycle[] = {AppLanguage::zhHans, AppLanguage::zhHant, AppLanguage::en, AppLanguage::system};
    for (int i = 0; i < 200; ++i)
        Localization::apply(cycle[i % 4]);
    stop = true;
    // Joining comes before the count is read and before the locals that the threads hold by
    // reference go away.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(unexpected.load(), 0);
}

TEST(LocalizationFormat, SubstitutesInOnePass) {
    struct Case {
        const char* name;
        QString text;
        QStringList args;
        QString expected;
    };
    // An argument's own text is not searched again: %2 put in for %1 stays as it is. Both digits
    // of %10 are read together, giving the tenth argument, j, and not a followed by 0.
    const Case cases[] = {
        {"in order", "%1 and %2", {"a", "b"}, "a and b"},
        {"reordered", "%2, %1", {"a", "b"}, "b, a"},
        {"argument holding a placeholder", "%1 / %2", {"%2", "x"}, "%2 / x"},
        {"percent literal kept", "100% sure %1", {"x"}, "100% sure x"},
        {"unmatched placeholder kept", "%1 %3", {"a"}, "a %3"},
        {"two-digit index", "%10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Localization::format(c.text, c.args), c.expected);
    }
    // A missing key serves as its own pattern; the 3 has no placeholder and is dropped.
    EXPECT_EQ(L("no.such.key %1", QString("x"), 3), "no.such.key x");
}

TEST(AppLanguage, RawValuesInOrder) {
    QStringList raws;
    for (AppLanguage l : kAllAppLanguages)
        raws << rawValue(l);
    EXPECT_EQ(raws, (QStringList{"system", "en", "zh-Hans", "zh-Hant"}));
    EXPECT_EQ(appLanguageFromRawValue("zh-Hant"), AppLanguage::zhHant);
    // Raw values match by exact letter case, and anything else gives no value instead of a
    // default.
    EXPECT_FALSE(appLanguageFromRawValue("zh-hant"));
}

TEST(WritingScene, RawValuesAndParsing) {
    QStringList raws;
    for (WritingScene s : kAllWritingScenes)
        raws << rawValue(s);
    EXPECT_EQ(raws, (QStringList{"neutral", "casual", "formal"}));
    EXPECT_EQ(writingSceneFromRawValue("casual"), WritingScene::casual);
    EXPECT_FALSE(writingSceneFromRawValue("Casual"));
    EXPECT_FALSE(writingSceneFromRawValue(""));
}

TEST(LocalizationLocale, KeepsTheRegionOnlyWhereItSpeaksTheInterfaceLanguage) {
    struct Case {
        const char* code;
        const char* regional;
        const char* expected;
    };
    // For Chinese the script counts as well as the language: zh_CN does not serve zh-Hant, which
    // falls back to zh_TW, while zh_HK is kept. English in a Chinese region becomes en_US.
    const Case cases[] = {
        {"en", "en_GB", "en_GB"},
        {"en", "zh_CN", "en_US"},
        {"zh-Hant", "en_US", "zh_TW"},
        {"zh-Hant", "zh_HK", "zh_HK"},
        {"zh-Hant", "zh_CN", "zh_TW"},
        {"zh-Hans", "zh_TW", "zh_CN"},
        {"zh-Hans", "zh_SG", "zh_SG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in " + c.regional);
        EXPECT_EQ(Localization::localeFor(QString::fromLatin1(c.code), QLocale(QString::fromLatin1(c.regional))).name(),
                  QString::fromLatin1(c.expected));
    }
}

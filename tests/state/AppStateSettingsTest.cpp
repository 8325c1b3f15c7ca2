/*
 * Checks how AppState turns stored settings into values and back. Tests write raw strings through
 * openSettings() or keys through keyStore and read AppState's getters, or call a setter and look
 * at what was stored. Unknown or missing values fall back on defaults, and blank input tends to
 * remove a key instead of storing an empty one. The layout tests fill the fixture's screen list
 * first, since the panel's width and the translation's height depend on the visible area.
 */
#include "AppStateFixture.h"

#include <QSignalSpy>

using namespace vontel;
using namespace vontel::test;
using Kind = providers::LLMProviderKind;

namespace {

class AppStateSettingsTest : public AppStateFixture {};

TEST_F(AppStateSettingsTest, MissingOrUnknownValuesReadAsTheirDefaults) {
    // An empty optional leaves its key out of the store, which is a different case from a value
    // that is present but unknown.
    struct Case {
        const char* name;
        std::optional<QString> providerKind;
        std::optional<QString> scene;
        std::optional<QString> cluster;
    };
    // The last row shows that names are matched by exact case: "Casual" reads as neutral and "SGP"
    // as cn. "Gemini" gives gemini too, but by way of the fallback.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, std::nullopt, std::nullopt},
        {"unknown", QStringLiteral("openai"), QStringLiteral("poetic"), QStringLiteral("us")},
        {"wrong case", QStringLiteral("Gemini"), QStringLiteral("Casual"), QStringLiteral("SGP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = openSettings();
        // The cases share one store, so values from the case before must go first.
        stored->clear();
        if (c.providerKind)
            stored->setValue(QStringLiteral("llm_provider_kind"), *c.providerKind);
        if (c.scene)
            stored->setValue(QStringLiteral("writing_scene"), *c.scene);
        if (c.cluster)
            stored->setValue(QStringLiteral("mimo_cluster"), *c.cluster);
        // The handle used for writing is let go before AppState reads, so the getters below do not
        // run beside an open writer.
        stored.reset();
        EXPECT_EQ(state().providerKind(), Kind::gemini);
        EXPECT_EQ(state().writingScene(), WritingScene::neutral);
        EXPECT_EQ(state().mimoCluster(), providers::MiMoCluster::cn);
        EXPECT_EQ(state().customBaseURL(), QString());
        EXPECT_EQ(state().apiKey(), QString());
        // The model follows the kind after its fallback, so an unknown kind still yields Gemini's
        // built-in model.
        EXPECT_EQ(state().model(), QStringLiteral("gemini-3-flash-preview"));
    }
}

TEST_F(AppStateSettingsTest, SettersWriteTheRawValuesAndAnnounceTheChange) {
    QSignalSpy spy(&state(), &AppState::settingsChanged);
    state().setProviderKind(Kind::deepseek);
    state().setWritingScene(WritingScene::formal);
    state().setMimoCluster(providers::MiMoCluster::ams);
    // One signal for each of the three setters.
    EXPECT_EQ(spy.count(), 3);
    auto stored = openSettings();
    EXPECT_EQ(stored->value(QStringLiteral("llm_provider_kind")).toString(), QStringLiteral("deepseek"));
    EXPECT_EQ(stored->value(QStringLiteral("writing_scene")).toString(), QStringLiteral("formal"));
    EXPECT_EQ(stored->value(QStringLiteral("mimo_cluster")).toString(), QStringLiteral("ams"));
    EXPECT_EQ(state().providerKind(), Kind::deepseek);
    // No model was stored for deepseek, so this is the built-in default of the newly chosen kind.
    EXPECT_EQ(state().model(), QStringLiteral("deepseek-v4-flash"));
}

TEST_F(AppStateSettingsTest, ModelIsStoredTrimmedPerKindAndBlankRemovesIt) {
    // typed is passed to setModel, stored is the raw value expected under the kind's key (empty
    // when the key must be gone), and reads is what the getter gives, which may be a default.
    struct Case {
        Kind kind;
        QString typed;
        std::optional<QString> stored;
        QString reads;
    };
    // Removing the key brings back the built-in default for gemini and mimo. Custom has no
    // default, so it reads as empty.
    const std::vector<Case> cases = {
        {Kind::gemini, QStringLiteral("  gemini-pro\n"), QStringLiteral("gemini-pro"), QStringLiteral("gemini-pro")},
        {Kind::gemini, QStringLiteral(" \t\n"), std::nullopt, QStringLiteral("gemini-3-flash-preview")},
        {Kind::mimo, QString(), std::nullopt, QStringLiteral("mimo-v2.5")},
        {Kind::custom, QStringLiteral("   "), std::nullopt, QString()},
        {Kind::custom, QStringLiteral(" llama "), QStringLiteral("llama"), QStringLiteral("llama")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(providers::rawValue(c.kind).toStdString() + " '" + c.typed.toStdString() + "'");
        state().setProviderKind(c.kind);
        // Puts a value in place first, so that a blank has something to remove. Otherwise a setter
        // that merely skipped blanks would pass as well.
        state().setModel(QStringLiteral("previous"));
        state().setModel(c.typed);
        // Each kind has its own key, for example "gemini" + "_model" gives "gemini_model", so
        // changing one kind's model leaves the others alone.
        const QString key = providers::rawValue(c.kind) + QStringLiteral("_model");
        auto stored = openSettings();
        EXPECT_EQ(stored->contains(key), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(stored->value(key).toString(), *c.stored);
        }
        EXPECT_EQ(state().model(), c.reads);
        EXPECT_EQ(state().model(c.kind), c.reads);
    }
}

TEST_F(AppStateSettingsTest, AnUnknownStoredKindReadsTheGeminiModel) {
    // An unknown kind reads as gemini, and the lookup then uses gemini_model; no key is built from
    // the unknown name.
    openSettings()->setValue(QStringLiteral("llm_provider_kind"), QStringLiteral("claude"));
    openSettings()->setValue(QStringLiteral("gemini_model"), QStringLiteral("gemini-custom"));
    EXPECT_EQ(state().model(), QStringLiteral("gemini-custom"));
}

TEST_F(AppStateSettingsTest, CustomBaseURLIsNormalisedAndRemovedWhenEmpty) {
    // Three things are taken off: the outer blanks, the final slash and the /chat/completions
    // path. What is left ends in /v1.
    state().setCustomBaseURL(QStringLiteral("  https://llm.example/v1/chat/completions/ "));
    EXPECT_EQ(state().customBaseURL(), QStringLiteral("https://llm.example/v1"));
    state().setProviderKind(Kind::custom);
    EXPECT_EQ(state().currentBaseURL(), QStringLiteral("https://llm.example/v1"));

    // Without blanks and slash nothing remains, so the key is removed instead of an empty address
    // being stored.
    state().setCustomBaseURL(QStringLiteral(" / "));
    EXPECT_FALSE(openSettings()->contains(QStringLiteral("custom_base_url")));
    // With no address to show, the custom kind displays a dash.
    EXPECT_EQ(state().currentBaseURL(), QStringLiteral("\u2014"));
}

TEST_F(AppStateSettingsTest, CurrentBaseURLFollowsTheKindAndCluster) {
    state().setProviderKind(Kind::gemini);
    EXPECT_TRUE(state().currentBaseURL().endsWith(QStringLiteral("/v1beta/models")));
    state().setProviderKind(Kind::deepseek);
    EXPECT_TRUE(state().currentBaseURL().startsWith(QStringLiteral("https://")));
    state().setProviderKind(Kind::mimo);
    // No cluster has been stored yet, so this is the address of the default, cn. Both addresses
    // end alike and differ before that ending.
    const QString cn = state().currentBaseURL();
    state().setMimoCluster(providers::MiMoCluster::sgp);
    const QString sgp = state().currentBaseURL();
    EXPECT_TRUE(cn.endsWith(QStringLiteral("/v1")));
    EXPECT_TRUE(sgp.endsWith(QStringLiteral("/v1")));
    EXPECT_NE(cn, sgp);
}

TEST_F(AppStateSettingsTest, ApiKeyGoesToTheStoreOfTheCurrentKindUntrimmed) {
    state().setProviderKind(Kind::mimo);
    // Unlike a model name, a key keeps its surrounding blanks, in the store and when read back.
    state().setApiKey(QStringLiteral(" sk-mimo "));
    EXPECT_EQ(keyStore.loadAPIKey(Kind::mimo), QStringLiteral(" sk-mimo "));
    EXPECT_EQ(state().apiKey(), QStringLiteral(" sk-mimo "));
    state().setProviderKind(Kind::gemini);
    EXPECT_EQ(state().apiKey(), QString());
    state().setProviderKind(Kind::mimo);
    // A key of blanks alone removes the stored one: the store then reports no key, not an empty
    // string.
    state().setApiKey(QStringLiteral("  "));
    EXPECT_EQ(keyStore.loadAPIKey(Kind::mimo), std::nullopt);
}

TEST_F(AppStateSettingsTest, ConfiguredKindsNeedKeyModelAndForCustomABaseAddress) {
    EXPECT_TRUE(state().configuredProviderKinds().isEmpty());

    keyStore.saveAPIKey(QStringLiteral("c"), Kind::custom);
    openSettings()->setValue(QStringLiteral("custom_model"), QStringLiteral("m"));
    EXPECT_TRUE(state().configuredProviderKinds().isEmpty()) << "custom without a base address";
    state().setCustomBaseURL(QStringLiteral("https://llm.example"));
    keyStore.saveAPIKey(QStringLiteral("d"), Kind::deepseek);
    keyStore.saveAPIKey(QStringLiteral("g"), Kind::gemini);
    // The keys were saved in the order custom, deepseek, gemini, so the list follows a fixed order
    // of kinds and not the order of setup.
    EXPECT_EQ(state().configuredProviderKinds(), (QList<Kind>{Kind::gemini, Kind::deepseek, Kind::custom}));

    // A built-in default keeps a kind configured when its stored model goes; custom has none.
    state().setProviderKind(Kind::deepseek);
    state().setModel(QString());
    state().setProviderKind(Kind::custom);
    state().setModel(QString());
    // Custom still has its key and its base address; the missing model alone takes it off the
    // list.
    EXPECT_EQ(state().configuredProviderKinds(), (QList<Kind>{Kind::gemini, Kind::deepseek}));

    // A stored model that is only blanks is taken as read, untrimmed, and counts.
    openSettings()->setValue(QStringLiteral("custom_model"), QStringLiteral(" "));
    EXPECT_EQ(state().configuredProviderKinds(), (QList<Kind>{Kind::gemini, Kind::deepseek, Kind::custom}));
}

TEST_F(AppStateSettingsTest, ToolPanelWidthFollowsTheLayoutAndTheScreen) {
    struct Case {
        const char* name;
        std::optional<double> visibleWidth;
        bool wide;
        double width;
    };
    // The wide layout takes 840 where it fits, else the visible width less 16: 700 gives 684. On
    // 400 that would be 384, less than the normal 440, so 440 is the lower bound even if the
    // screen is narrower. Without a screen nothing limits the 840.
    const std::vector<Case> cases = {
        {"normal on a large screen", 1920, false, 440},
        {"wide on a large screen", 1920, true, 840},
        {"wide on a 700-point screen", 700, true, 684},
        {"wide on a 400-point screen", 400, true, 440},
        {"normal on a 400-point screen", 400, false, 440},
        {"wide without a screen", std::nullopt, true, 840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screens.screenList.clear();
        // A screen is a pair of rectangles, the whole area and then the visible part. Here they
        // differ in height alone, which the width does not depend on.
        if (c.visibleWidth)
            screens.screenList = {{{0, 0, *c.visibleWidth, 900}, {0, 0, *c.visibleWidth, 860}}};
        // The layout can be toggled but not set, and it carries over from the case before, so it
        // is flipped when it differs.
        if (state().isWideLayout() != c.wide)
            state().toggleWideLayout();
        EXPECT_EQ(state().toolPanelWidth(), c.width);
    }
}

TEST_F(AppStateSettingsTest, FlagsAreReadAtStartAndWrittenByTheirToggles) {
    // Stored before the first use of state() in this test, so the flag is there when AppState
    // first looks for it.
    openSettings()->setValue(QStringLiteral("tool_panel_is_pinned"), true);
    EXPECT_TRUE(state().isPinned());
    EXPECT_FALSE(state().isWideLayout());
    // Pinned goes from the stored true to false; wide was never stored, starts as false and
    // becomes true.
    state().togglePin();
    state().toggleWideLayout();
    EXPECT_FALSE(openSettings()->value(QStringLiteral("tool_panel_is_pinned")).toBool());
    EXPECT_TRUE(openSettings()->value(QStringLiteral("tool_panel_is_wide")).toBool());
}

// The name becomes part of the test's name, for which GoogleTest takes letters, digits and
// underscores, so it has no blanks. stored is a QVariant because one case stores text where a
// number belongs.
struct HeightCase {
    const char* name;
    std::optional<QVariant> stored;
    std::optional<double> visibleHeight;
    double loaded;
};

// As a parameterised suite each case gets a fixture of its own, so every height is loaded afresh
// and none is left from the case before.
class TranslationContentHeightLoad : public AppStateFixture, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(TranslationContentHeightLoad, LoadsTheStoredHeightOrAShareOfTheScreen) {
    const HeightCase& c = GetParam();
    if (c.stored)
        openSettings()->setValue(QStringLiteral("translation_content_height"), *c.stored);
    // Cleared first, so that a case without a visible height really runs with no screen at all.
    screens.screenList.clear();
    if (c.visibleHeight)
        screens.screenList = {{{0, 0, 1920, *c.visibleHeight + 30}, {0, 0, 1920, *c.visibleHeight}}};
    EXPECT_DOUBLE_EQ(state().translationContentHeight(), c.loaded);
}

// A stored 280 or 5000 is taken as it is, even beyond a 900-point screen. With 100, text or
// nothing stored, the height is 0.8 of the visible height: 900 gives 720 and 1000 gives 800. That
// share is kept within 280 and 1800, so 300 (240) is raised to 280 and 4000 (3200) is cut to 1800.
// Without a screen it is 720.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationContentHeightLoad,
    ::testing::Values(HeightCase{"stored5000", 5000.0, 900.0, 5000}, HeightCase{"stored280", 280.0, 900.0, 280},
                      HeightCase{"stored100IsIgnored", 100.0, 900.0, 720},
                      HeightCase{"notANumber", QStringLiteral("tall"), 900.0, 720},
                      HeightCase{"nothingStored", std::nullopt, 1000.0, 800},
                      HeightCase{"smallScreen", std::nullopt, 300.0, 280},
                      HeightCase{"hugeScreen", std::nullopt, 4000.0, 1800},
                      HeightCase{"noScreen", std::nullopt, std::nullopt, 720}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateSettingsTest, TranslationContentHeightIsClampedToTheScreen) {
    screens.screenList = {{{0, 0, 1920, 930}, {0, 0, 1920, 900}}};
    QSignalSpy spy(&state(), &AppState::translationContentHeightChanged);
    // The setter is stricter than loading: 5000 is cut to 760 on this screen, and the cut value is
    // the one stored.
    state().setTranslationContentHeight(5000);
    EXPECT_EQ(state().translationContentHeight(), 760);
    EXPECT_EQ(openSettings()->value(QStringLiteral("translation_content_height")).toDouble(), 760);
    state().setTranslationContentHeight(760.4);
    EXPECT_EQ(spy.count(), 1) << "a move of half a point or less changes nothing";
    state().setTranslationContentHeight(10);
    // The lower bound is 280, the same as when loading.
    EXPECT_EQ(state().translationContentHeight(), 280);

    screens.screenList.clear();
    state().setTranslationContentHeight(5000);
    // Without a screen the upper bound is 760 as well, so clearing the list does not lift the
    // limit.
    EXPECT_EQ(state().translationContentHeight(), 760);
    // Lies between 280 and 760 and is therefore taken unchanged.
    state().setTranslationContentHeight(500);
    EXPECT_EQ(state().translationContentHeight(), 500);
}

} // namespace

/*
 * Checks the panel model's choice of provider, its two modes and their clearing, against scripted
 * providers and the fixture's own settings and keys. A test usually writes settings or configures
 * keys first, because the fixture builds the model at the first call of model(), and what is
 * stored by then decides the provider it starts with. Text then goes in through activate and out
 * through submit, either as a stream call for translation or, by way of the application state, as
 * a grammar call. Results are read from the model, the state and the providers' recorded calls.
 */
#include "ToolPanelModelFixture.h"

#include <QSignalSpy>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

class ToolPanelModelTest : public ToolPanelModelFixture {};

} // namespace

TEST_F(ToolPanelModelTest, InitialProviderComesFromTheFirstValidStoredChoice) {
    struct Case {
        const char* name;
        std::optional<QString> panel;
        std::optional<QString> quick;
        std::optional<QString> app;
        Kind expected;
    };
    // The stored choices are tried in the order panel, quick translation, application, and the
    // first valid one wins. Names must match exactly: "Gemini" with a capital is refused, so the
    // second case lands on deepseek. An empty string counts as no choice, so the third case
    // reaches custom. With nothing valid the answer is gemini.
    const Case cases[] = {
        {"panel choice", "mimo", "deepseek", "custom", Kind::mimo},
        {"an invalid panel choice falls through", "Gemini", "deepseek", "custom", Kind::deepseek},
        {"the application's provider", std::nullopt, "", "custom", Kind::custom},
        {"nothing valid", "x", "y", "z", Kind::gemini},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = openSettings();
        settings->clear();
        if (c.panel)
            settings->setValue("tool_panel_provider", *c.panel);
        if (c.quick)
            settings->setValue("quick_translation_provider", *c.quick);
        if (c.app)
            settings->setValue("llm_provider_kind", *c.app);
        // Let go of this handle before the model opens its own on the same settings.
        settings.reset();
        // The fixture keeps its model once made, so without this the second case would still be
        // asking the model built for the first.
        destroyModel();
        EXPECT_EQ(model().selectedProvider(), c.expected);
        EXPECT_TRUE(model().configuredProviders().isEmpty());
        EXPECT_EQ(setting("tool_panel_provider"), c.panel.value_or(QString())) << "nothing configured: not written";
        EXPECT_EQ(setting("quick_translation_provider"), c.quick.value_or(QString())) << "never written";
    }
}

TEST_F(ToolPanelModelTest, AnUnconfiguredChoiceGivesWayToTheApplicationsProviderThenTheFirst) {
    setSetting("tool_panel_provider", "custom");
    setSetting("llm_provider_kind", "deepseek");
    configure(Kind::gemini);
    configure(Kind::deepseek);
    // The stored panel choice, custom, has no key. The application's provider wins although gemini
    // stands before it in the list, and the replacement is written back as the new panel choice.
    EXPECT_EQ(model().configuredProviders(), (QList<Kind>{Kind::gemini, Kind::deepseek}));
    EXPECT_EQ(model().selectedProvider(), Kind::deepseek);
    EXPECT_EQ(setting("tool_panel_provider"), "deepseek");

    // A key of blanks counts as no key. The application's setting still says deepseek, but that is
    // no longer configured, so the choice moves on to the first of the list.
    keyStore.saveAPIKey(" ", Kind::deepseek);
    model().refreshConfiguration();
    EXPECT_EQ(model().selectedProvider(), Kind::gemini) << "the application's provider is gone: the first one";
    EXPECT_EQ(setting("tool_panel_provider"), "gemini");
}

TEST_F(ToolPanelModelTest, ChoosingAProviderIsStoredEvenWhenUnchanged) {
    configure(Kind::gemini);
    // Making the spy also builds the model, so a selection made during construction is not
    // counted.
    QSignalSpy changes(&model(), &panel::ToolPanelModel::selectedProviderChanged);
    // Changed behind the model's back: the model still holds gemini, so only a write made
    // regardless of the current value can replace "stale".
    setSetting("tool_panel_provider", "stale");
    model().setSelectedProvider(Kind::gemini);
    EXPECT_EQ(setting("tool_panel_provider"), "gemini");
    EXPECT_EQ(changes.count(), 0);
    // Mimo has no key here; an explicit choice is taken and stored all the same.
    model().setSelectedProvider(Kind::mimo);
    EXPECT_EQ(setting("tool_panel_provider"), "mimo");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ToolPanelModelTest, ABlankSubmitChangesNothingNotEvenTheProviderList) {
    // The model is built while nothing is configured, and gemini gets its key only afterwards. A
    // submit that looked at the configuration before checking for blank text would make the list
    // non-empty.
    model().activate(Mode::translation, " \n\t ", true);
    configure(Kind::gemini);
    model().submit();
    EXPECT_TRUE(model().configuredProviders().isEmpty());
    EXPECT_EQ(model().translationPhase(), Phase(State::idle));
    EXPECT_TRUE(provider(Kind::gemini).streamCalls.empty());
}

TEST_F(ToolPanelModelTest, UnconfiguredSubmitInEachMode) {
    model().activate(Mode::translation, "Hallo", true);
    model().submit();
    EXPECT_EQ(model().translationPhase(), Phase::failed("No configured AI provider. Add an API key and model in Settings."));
    EXPECT_EQ(model().selectedProvider(), Kind::gemini) << "kept while nothing is configured";

    // Changing the mode also drops the failure left by the translation submit, so the idle phase
    // below shows that the grammar error goes to the state alone.
    model().selectMode(Mode::grammar);
    model().submit();
    EXPECT_TRUE(state().errorMessage().has_value()) << "the state's configuration error";
    EXPECT_FALSE(state().isLoading());
    EXPECT_EQ(model().translationPhase(), Phase(State::idle));
    for (auto& fake : providers)
        EXPECT_TRUE(fake.grammarCalls.empty() && fake.streamCalls.empty());
}

TEST_F(ToolPanelModelTest, AGrammarSubmitClearsTheTranslationAndHandsTheUntrimmedTextToTheState) {
    const size_t s = startTranslating();
    piece(s, "Hello");
    // The translation is still streaming here, and the activation does not ask for clearing; after
    // the submit its output and phase must be gone.
    model().activate(Mode::grammar, "  i has a apple ", false);
    model().submit();
    EXPECT_EQ(model().translationOutput(), "");
    EXPECT_EQ(model().translationPhase(), Phase(State::idle));
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);
    // The two leading blanks and the trailing one must survive, because the state gets the input
    // as typed.
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[0].request.originalText, "  i has a apple ");
    EXPECT_TRUE(state().isLoading());
    EXPECT_EQ(state().grammarProviderKind(), Kind::gemini);
}

TEST_F(ToolPanelModelTest, ATranslationSubmitCancelsTheGrammarCheck) {
    configure(Kind::gemini);
    model().activate(Mode::grammar, "text", true);
    model().submit();
    ASSERT_TRUE(state().isLoading());
    model().activate(Mode::translation, "text", false);
    model().submit();
    // The check never answered, so loading can only have ended by being cancelled.
    EXPECT_FALSE(state().isLoading());
    EXPECT_EQ(provider(Kind::gemini).streamCalls.size(), 1u);
}

TEST_F(ToolPanelModelTest, ActivationWithClearingEmptiesBothTools) {
    const size_t s = startTranslating();
    piece(s, "Hello");
    // The grammar side is filled by hand, so that clearing has something to remove in the state as
    // well as in the model.
    state().setOriginalText("old");
    state().setContextNotes({"note"});
    state().setGrammarProviderKind(Kind::mimo);
    model().activate(Mode::grammar, "new text", true);
    EXPECT_EQ(model().mode(), Mode::grammar);
    EXPECT_EQ(model().input(), "new text");
    EXPECT_EQ(model().translationOutput(), "");
    EXPECT_TRUE(state().originalText().isEmpty());
    EXPECT_TRUE(state().contextNotes().isEmpty());
    EXPECT_FALSE(state().grammarProviderKind());
}

TEST_F(ToolPanelModelTest, ActivationWithoutClearingKeepsTheResults) {
    const size_t s = startTranslating();
    piece(s, "Hello");
    model().activate(Mode::translation, "other", false);
    // The shown output no longer belongs to the input now; only clearing or a new submit removes
    // it.
    EXPECT_EQ(model().translationOutput(), "Hello");
    EXPECT_EQ(model().input(), "other");
}

TEST_F(ToolPanelModelTest, SelectingTheOtherModeClearsBothToolsAndKeepsTheInput) {
    const size_t s = startTranslating("Hallo");
    piece(s, "Hello");
    QSignalSpy modeChanges(&model(), &panel::ToolPanelModel::modeChanged);
    model().selectMode(Mode::translation);
    EXPECT_EQ(modeChanges.count(), 0);
    EXPECT_EQ(model().translationOutput(), "Hello") << "the same mode does nothing";

    model().selectMode(Mode::grammar);
    EXPECT_EQ(modeChanges.count(), 1);
    EXPECT_EQ(model().input(), "Hallo");
    EXPECT_EQ(model().translationOutput(), "");
    EXPECT_EQ(model().translationPhase(), Phase(State::idle));
}

TEST_F(ToolPanelModelTest, TheStateCreatesTheRealModelThroughItsFactory) {
    AppState::Services services;
    services.openSettings = [this] { return openSettings(); };
    services.keyStore = &keyStore;
    services.provider = [this](Kind kind) -> providers::LLMProvider& { return provider(kind); };
    // The state calls this to make its panel model and passes itself in. Neither a clock nor a
    // clipboard is given, so activating and submitting must work without them.
    services.makeToolPanelModel = [this](AppState& s) {
        panel::ToolPanelModel::Services model;
        model.openSettings = [this] { return openSettings(); };
        model.provider = [this](Kind kind) -> providers::LLMProvider& { return provider(kind); };
        model.loadAPIKey = [this](Kind kind) { return keyStore.loadAPIKey(kind); };
        return std::make_unique<panel::ToolPanelModel>(s, model);
    };
    AppState own(std::move(services));
    // The key arrives after the state is made but before the first use of its panel model, whose
    // activation must already find deepseek.
    configure(Kind::deepseek);
    own.toolPanelModel().activate(Mode::translation, "Hallo", true);
    EXPECT_EQ(own.toolPanelModel().selectedProvider(), Kind::deepseek);
    own.toolPanelModel().submit();
    EXPECT_EQ(provider(Kind::deepseek).streamCalls.size(), 1u);
}

/*
 * Drives AppState's grammar checks, retries, refinements and history against fake providers. A
 * test sets a provider up with configure(), starts an operation, then hands an answer to a
 * recorded call by its index, so the test itself decides when and in what order answers arrive.
 * Recorded calls pile up during a test, which makes an index mean "the nth request so far",
 * counted from 0. What AppState shows afterwards (result, error, loading flag, notes, history) is
 * the outcome being checked. The clock is the fixture's now, moved by hand where a time matters.
 */
#include "AppStateFixture.h"

#include "core/Localization.h"

#include <QSignalSpy>

using namespace vontel;
using namespace vontel::test;
using Kind = providers::LLMProviderKind;
using providers::LLMError;

namespace {

class AppStateGrammarTest : public AppStateFixture {
protected:
    FakeProvider& gemini() { return provider(Kind::gemini); }
    // Null when the entry holds another payload, such as a translation, so dereference the answer
    // only for an entry known to come from a grammar check. The pointer leads into the entry and
    // must not outlive it.
    const CorrectionResult* grammarResult(const HistoryEntry& entry) {
        return std::get_if<CorrectionResult>(&entry.payload);
    }
};

TEST_F(AppStateGrammarTest, BlankTextChangesNothing) {
    configure(Kind::gemini);
    // One spy spans both calls, so the zero below covers the null string and the whitespace-only
    // one together.
    QSignalSpy spy(&state(), &AppState::changed);
    for (const QString& text : {QString(), QStringLiteral("  \n\t ")})
        state().startGrammarCheck(text, Kind::gemini);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(gemini().grammarCalls.empty());
}

TEST_F(AppStateGrammarTest, AnUnconfiguredProviderShowsTheConfigurationErrorWithoutARequest) {
    // A key but no base address: the custom endpoint is not ready.
    keyStore.saveAPIKey(QStringLiteral("key-custom"), Kind::custom);
    openSettings()->setValue(QStringLiteral("custom_model"), QStringLiteral("m"));
    state().startGrammarCheck(QStringLiteral("She go home."), Kind::custom);
    EXPECT_EQ(state().errorMessage(), L(QStringLiteral("error.noProvider")));
    EXPECT_FALSE(state().isLoading());
    // No request goes out, so the error is set within startGrammarCheck itself and no answer has
    // to be played in.
    EXPECT_FALSE(state().correctionResult());
    EXPECT_TRUE(provider(Kind::custom).grammarCalls.empty());
}

TEST_F(AppStateGrammarTest, AStartedCheckHandsTheSettingsReadNowToTheProvider) {
    configure(Kind::mimo);
    // The check goes to mimo, yet custom is set up as well: the settings handed over carry the
    // custom base address whichever provider is asked, and the expectation on customBaseURL below
    // needs one to be stored.
    configure(Kind::custom);
    // These three are written after configure(), so finding them in the recorded call shows that
    // the check works with the values stored when it starts.
    openSettings()->setValue(QStringLiteral("writing_scene"), QStringLiteral("casual"));
    openSettings()->setValue(QStringLiteral("mimo_cluster"), QStringLiteral("sgp"));
    openSettings()->setValue(QStringLiteral("mimo_model"), QStringLiteral("mimo-x"));

    state().startGrammarCheck(QStringLiteral(" She go home. "), Kind::mimo);
    EXPECT_TRUE(state().isLoading());
    // The blanks around the text stay, both here and in the request. Blankness decides whether a
    // check starts; it does not alter what is sent.
    EXPECT_EQ(state().originalText(), QStringLiteral(" She go home. "));
    ASSERT_EQ(provider(Kind::mimo).grammarCalls.size(), 1u);
    const FakeProvider::GrammarCall& call = provider(Kind::mimo).grammarCalls[0];
    // No previous result and no notes are the mark of a fresh check; retries and refinements fill
    // those two fields.
    EXPECT_EQ(call.request, (providers::GrammarCheckRequest{QStringLiteral(" She go home. "), std::nullopt, {},
                                                            WritingScene::casual}));
    EXPECT_EQ(call.apiKey, QStringLiteral("key-mimo"));
    EXPECT_EQ(call.model, QStringLiteral("mimo-x"));
    EXPECT_EQ(call.settings.mimoCluster, providers::MiMoCluster::sgp);
    EXPECT_EQ(call.settings.customBaseURL, QStringLiteral("https://llm.example"));
    EXPECT_EQ(state().grammarProviderKind(), Kind::mimo);
}

TEST_F(AppStateGrammarTest, ANewerCheckWinsWhateverOrderTheAnswersArriveIn) {
    configure(Kind::gemini);
    for (bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "newer answers first" : "older answers first");
        // Both rounds run on the same AppState. Without clearing, the second round would find the
        // first round's entry in the history, and its calls would no longer sit at indexes 0 and
        // 1.
        state().clearHistory();
        gemini().grammarCalls.clear();
        state().startGrammarCheck(QStringLiteral("first"), Kind::gemini);
        state().startGrammarCheck(QStringLiteral("second"), Kind::gemini);
        ASSERT_EQ(gemini().grammarCalls.size(), 2u);
        // Starting the second check has already cancelled the first one's call, before any answer
        // exists. The fake can still deliver an answer to it, which stands for one that was
        // already on its way.
        EXPECT_TRUE(gemini().grammarCalls[0].pending.isCancelled());
        // With the newer answer first, the late "First." must not overwrite "Second.". With the
        // older first, it must be dropped without ending the loading state, because the check that
        // counts is still open.
        if (newerFirst) {
            gemini().answerGrammar(1, result(QStringLiteral("Second.")));
            gemini().answerGrammar(0, result(QStringLiteral("First.")));
        } else {
            gemini().answerGrammar(0, result(QStringLiteral("First.")));
            EXPECT_TRUE(state().isLoading());
            gemini().answerGrammar(1, result(QStringLiteral("Second.")));
        }
        EXPECT_EQ(state().correctionResult(), result(QStringLiteral("Second.")));
        EXPECT_FALSE(state().isLoading());
        // Two checks were started but one entry exists: a superseded check never reaches the
        // history.
        ASSERT_EQ(state().history().size(), 1);
        EXPECT_EQ(state().history()[0].originalText, QStringLiteral("second"));
    }
}

TEST_F(AppStateGrammarTest, ACancelledCheckPublishesNothing) {
    configure(Kind::gemini);
    for (bool clearResults : {false, true}) {
        SCOPED_TRACE(clearResults ? "clearing" : "keeping");
        state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
        // Calls are not cleared between the rounds, so the latest is found by size: the first
        // round uses indexes 0 and 1, the second 2 and 3.
        gemini().answerGrammar(gemini().grammarCalls.size() - 1, result(QStringLiteral("Shown.")));
        // The refinement is left pending on purpose. At the moment of cancelling there is then a
        // shown result, a note and an open request, so keeping and clearing can be told apart.
        state().refineGrammar(QStringLiteral("shorter"));
        state().cancelGrammarCheck(clearResults);
        EXPECT_FALSE(state().isLoading());
        EXPECT_EQ(state().originalText(), QStringLiteral("text"));
        // Keeping leaves "Shown." and the note "shorter" in place; clearing drops both. The
        // original text survives either way.
        EXPECT_EQ(state().correctionResult().has_value(), !clearResults);
        EXPECT_EQ(state().contextNotes().isEmpty(), clearResults);

        // Attached after the cancel, so that signals from the cancel itself are not counted and
        // any signal seen comes from the late answer.
        QSignalSpy spy(&state(), &AppState::changed);
        gemini().answerGrammar(gemini().grammarCalls.size() - 1, LLMError::invalidResponse());
        EXPECT_EQ(spy.count(), 0);
        EXPECT_FALSE(state().errorMessage());
    }
}

TEST_F(AppStateGrammarTest, AnErrorIsPublishedAndLeavesTheResultAndHistoryAlone) {
    configure(Kind::gemini);
    state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
    gemini().answerGrammar(0, LLMError::noAPIKey());
    EXPECT_EQ(state().errorMessage(), LLMError::noAPIKey().localizedDescription());
    EXPECT_FALSE(state().correctionResult());
    EXPECT_TRUE(state().history().isEmpty());

    // A refinement has nothing to refine after a failed fresh check.
    state().refineGrammar(QStringLiteral("more formal"));
    EXPECT_EQ(gemini().grammarCalls.size(), 1u);

    // The failed check left its text behind, so the retry can send it again, as call 1.
    state().retry();
    gemini().answerGrammar(1, result(QStringLiteral("Text.")));
    state().refineGrammar(QStringLiteral("more formal"));
    gemini().answerGrammar(2, LLMError::timedOut());
    EXPECT_EQ(state().correctionResult(), result(QStringLiteral("Text."))) << "the refined result stays";
    EXPECT_EQ(state().errorMessage(), LLMError::timedOut().localizedDescription());
    // The one entry is from the successful retry. The failed check added none, and the failed
    // refinement neither added nor removed one.
    EXPECT_EQ(state().history().size(), 1);
}

TEST_F(AppStateGrammarTest, RetryClearsTheShownResultButSendsItAndReplacesItsEntry) {
    configure(Kind::gemini);
    state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
    gemini().answerGrammar(0, result(QStringLiteral("One.")));
    // Taken as a copy before the retry, because the entry it comes from is about to be replaced.
    const QUuid entry = state().history()[0].id;

    state().retry();
    EXPECT_TRUE(state().isLoading());
    EXPECT_FALSE(state().correctionResult());
    // The result has gone from view but still travels with the request, so the provider is told
    // what it answered last time.
    EXPECT_EQ(gemini().grammarCalls[1].request.previousResult, result(QStringLiteral("One.")));
    gemini().answerGrammar(1, result(QStringLiteral("Two.")));
    ASSERT_EQ(state().history().size(), 1);
    // The same id with the new payload means the entry was replaced, where a fresh check would
    // have added a second one.
    EXPECT_EQ(state().history()[0].id, entry);
    EXPECT_EQ(*grammarResult(state().history()[0]), result(QStringLiteral("Two.")));
}

TEST_F(AppStateGrammarTest, RefinementsKeepTheResultVisibleAndCarryEveryNote) {
    configure(Kind::gemini);
    state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
    gemini().answerGrammar(0, result(QStringLiteral("One.")));
    // Moves the clock on after the first answer, so the creation time checked at the end can match
    // only if replacing an entry also renews its time.
    now = now.addSecs(60);
    state().refineGrammar(QStringLiteral("  shorter\n"));
    EXPECT_EQ(state().correctionResult(), result(QStringLiteral("One.")));
    gemini().answerGrammar(1, result(QStringLiteral("Two.")));
    state().refineGrammar(QStringLiteral("friendlier"));
    // A blank note is ignored even while the "friendlier" request is open: it adds no call and no
    // note, and the count stays at three (the check, "shorter" and "friendlier").
    state().refineGrammar(QStringLiteral("  "));

    ASSERT_EQ(gemini().grammarCalls.size(), 3u);
    // The text is still the original, the previous result is the latest one, and the notes are
    // trimmed and in the order they were given.
    EXPECT_EQ(gemini().grammarCalls[2].request,
              (providers::GrammarCheckRequest{QStringLiteral("text"), result(QStringLiteral("Two.")),
                                              {QStringLiteral("shorter"), QStringLiteral("friendlier")},
                                              WritingScene::neutral}));
    // A retry with notes keeps the shown result too.
    state().retry();
    // Call 2 was never answered, so "Two." is still the last result when the retry goes out as
    // call 3.
    EXPECT_EQ(state().correctionResult(), result(QStringLiteral("Two.")));
    gemini().answerGrammar(3, result(QStringLiteral("Three.")));
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history()[0].contextNotes, (QStringList{QStringLiteral("shorter"), QStringLiteral("friendlier")}));
    EXPECT_EQ(state().history()[0].createdAt, now);
}

TEST_F(AppStateGrammarTest, HistoryKeepsTheTwentyNewestChecks) {
    configure(Kind::gemini);
    // One more than the history holds, so exactly one entry, "check 1", falls off the old end. The
    // newest is at the front.
    for (int i = 1; i <= 21; ++i) {
        state().startGrammarCheck(QStringLiteral("check %1").arg(i), Kind::gemini);
        gemini().answerGrammar(gemini().grammarCalls.size() - 1, result(QStringLiteral("Check %1.").arg(i)));
    }
    ASSERT_EQ(state().history().size(), 20);
    EXPECT_EQ(state().history().front().originalText, QStringLiteral("check 21"));
    EXPECT_EQ(state().history().back().originalText, QStringLiteral("check 2"));
}

TEST_F(AppStateGrammarTest, RecordHistoryReplacesByIdAndKeepsTheFirstText) {
    const HistoryEntry::Payload first = HistoryEntry::Translation{QStringLiteral("一")};
    const HistoryEntry::Payload second = HistoryEntry::Translation{QStringLiteral("二")};
    const auto a = state().recordHistory(std::nullopt, QStringLiteral("one"), {}, first);
    const auto b = state().recordHistory(std::nullopt, QStringLiteral("two"), {}, first);
    // Both ids are dereferenced or compared below, so the test stops here if either is missing.
    ASSERT_TRUE(a && b);
    now = now.addSecs(5);
    // The entry for a is second in the list at this point, behind b. Recording under its id
    // replaces payload, notes and time, keeps the text "one", and moves it to the front.
    EXPECT_EQ(state().recordHistory(a, QStringLiteral("ignored"), {QStringLiteral("note")}, second), a);
    ASSERT_EQ(state().history().size(), 2);
    const HistoryEntry& moved = state().history()[0];
    EXPECT_EQ(moved.id, *a);
    EXPECT_EQ(moved.originalText, QStringLiteral("one"));
    EXPECT_EQ(moved.payload, second);
    EXPECT_EQ(moved.contextNotes, QStringList{QStringLiteral("note")});
    EXPECT_EQ(moved.createdAt, now);

    // Blank text records nothing and hands the id back; an id no longer present gives a new entry.
    EXPECT_EQ(state().recordHistory(b, QStringLiteral(" \n"), {}, second), b);
    EXPECT_EQ(state().recordHistory(std::nullopt, QString(), {}, second), std::nullopt);
    const QUuid gone = QUuid::createUuid();
    const auto fresh = state().recordHistory(gone, QStringLiteral("three"), {}, second);
    EXPECT_NE(fresh, gone);
    // The two from the start plus the fresh one; the blank recordings added nothing.
    EXPECT_EQ(state().history().size(), 3);
    EXPECT_EQ(state().history()[0].id, fresh);
}

TEST_F(AppStateGrammarTest, AfterAClearingActivationRetryUsesThePanelsProviderNotTheStoredOne) {
    configure(Kind::gemini);
    configure(Kind::deepseek);
    state().setProviderKind(Kind::gemini);
    state().startGrammarCheck(QStringLiteral("text"), Kind::gemini);
    gemini().answerGrammar(0, result(QStringLiteral("Text.")));
    const HistoryEntry entry = state().history()[0];

    // Called for its effect alone: the panel model has to exist before panelModel is used on the
    // next line.
    state().toolPanelModel();
    panelModel->provider = Kind::deepseek;
    state().openHistory(entry);
    // Opening a history entry forgets which provider ran the check, so the next request must
    // choose one anew. The panel says deepseek and the stored setting says gemini, which shows
    // which of them is asked.
    EXPECT_EQ(state().grammarProviderKind(), std::nullopt);
    state().refineGrammar(QStringLiteral("shorter"));
    EXPECT_EQ(gemini().grammarCalls.size(), 1u);
    ASSERT_EQ(provider(Kind::deepseek).grammarCalls.size(), 1u);
    EXPECT_EQ(provider(Kind::deepseek).grammarCalls[0].apiKey, QStringLiteral("key-deepseek"));
    provider(Kind::deepseek).answerGrammar(0, result(QStringLiteral("Short.")));
    ASSERT_EQ(state().history().size(), 1) << "the reopened entry is replaced";
    EXPECT_EQ(state().history()[0].id, entry.id);

    // Later retries stay with the provider the check now has.
    panelModel->provider = Kind::gemini;
    state().retry();
    // The refinement fixed deepseek as the check's provider, so the panel's change to gemini has
    // no effect on this retry.
    EXPECT_EQ(provider(Kind::deepseek).grammarCalls.size(), 2u);
}

TEST_F(AppStateGrammarTest, WithoutAPanelARetryFallsBackOnTheStoredProvider) {
    configure(Kind::mimo);
    state().setProviderKind(Kind::mimo);
    // Gives the retry a text without any earlier check, so no provider is remembered. As
    // toolPanelModel() is not called here either, the stored kind is what remains.
    state().setOriginalText(QStringLiteral("text"));
    state().retry();
    EXPECT_EQ(provider(Kind::mimo).grammarCalls.size(), 1u);
    EXPECT_EQ(state().grammarProviderKind(), Kind::mimo);
}

TEST_F(AppStateGrammarTest, TranslateStringsUsesTheStoredProviderAndPassesErrorsThrough) {
    configure(Kind::custom);
    state().setProviderKind(Kind::custom);
    state().toolPanelModel();
    // A different kind from the stored one, so that a request reaching custom shows the panel's
    // choice is not consulted.
    panelModel->provider = Kind::gemini;

    std::vector<providers::LLMResult<QStringList>> answers;
    // The handles are kept: a call whose handle is let go is cancelled.
    const providers::LLMCall first =
        state().translateStrings({QStringLiteral("Hello"), QStringLiteral("World")},
                                 [&](providers::LLMResult<QStringList> r) { answers.push_back(std::move(r)); });
    const providers::LLMCall second = state().translateStrings(
        {QStringLiteral("Again")}, [&](providers::LLMResult<QStringList> r) { answers.push_back(std::move(r)); });
    FakeProvider& custom = provider(Kind::custom);
    // Both calls stay open side by side, unlike grammar checks, where a newer one cancels the
    // older.
    ASSERT_EQ(custom.translateCalls.size(), 2u);
    EXPECT_EQ(custom.translateCalls[0].request.strings, (QStringList{QStringLiteral("Hello"), QStringLiteral("World")}));
    EXPECT_EQ(custom.translateCalls[0].model, QStringLiteral("local-model"));
    EXPECT_EQ(custom.translateCalls[0].settings.customBaseURL, QStringLiteral("https://llm.example"));
    custom.answerTranslate(0, providers::TranslationResult{{QStringLiteral("你好"), QStringLiteral("世界")}});
    custom.answerTranslate(1, LLMError::invalidResponse());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].value(), (QStringList{QStringLiteral("你好"), QStringLiteral("世界")}));
    EXPECT_EQ(answers[1].error(), LLMError::invalidResponse());
    // Answers go to the callbacks alone; translating strings leaves no history entry.
    EXPECT_TRUE(state().history().isEmpty());
}

} // namespace

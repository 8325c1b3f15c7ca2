/*
 * Follows a translation from submit to its end: the prompt sent, the pieces coming back, the
 * pushes to the Markdown views, and the history entry. Each test opens a stream with
 * startTranslating, feeds it by index with piece and closes it with end, while the clock moves
 * only through advance, so push times are exact. A stream that ends well with real text is
 * recorded and may be refined; a failed, cancelled or superseded one is not recorded. Many tests
 * therefore go on feeding a dead stream to show that nothing more happens.
 */
#include "ToolPanelModelFixture.h"

#include "core/Localization.h"
#include "providers/CustomService.h"
#include "providers/SimpleTranslationPrompt.h"

#include <QCoreApplication>

using namespace std::chrono_literals;
using namespace vontel;
using namespace vontel::test;
using providers::LLMError;
using providers::SimpleTranslationPrompt;

namespace {

class TranslationTest : public ToolPanelModelFixture {};

// Gives null when the entry's payload is of another kind, so callers check it before use where
// that matters. The pointer leads into the entry and is good only as long as the entry is.
const HistoryEntry::Translation* translationOf(const HistoryEntry& entry) {
    return std::get_if<HistoryEntry::Translation>(&entry.payload);
}

} // namespace

TEST_F(TranslationTest, SubmitStreamsTheUntrimmedInputInsideTheSourceBlock) {
    setSetting("writing_scene", "formal");
    const size_t s = startTranslating(" Hallo\n");
    // Two line breaks follow "Hallo": the first is the input's own, the second belongs to the
    // block. Trimming the input would lose one of them, and the leading blank.
    EXPECT_EQ(streamCall(s).text, "Translate the content inside <source_text>. Return only the translation.\n\n"
                                  "<source_text>\n Hallo\n\n</source_text>");
    EXPECT_EQ(streamCall(s).systemPrompt, SimpleTranslationPrompt::system(WritingScene::formal));
    EXPECT_EQ(streamCall(s).apiKey, "key-gemini");
    EXPECT_EQ(streamCall(s).model, AppState::defaultModel(Kind::gemini));
    EXPECT_EQ(model().translationPhase(), Phase(State::translating));
    EXPECT_EQ(model().translationSourceText(), " Hallo\n");
    ASSERT_TRUE(model().lastTranslationRequest());
    // The request is kept exactly as it was sent.
    EXPECT_EQ(model().lastTranslationRequest()->userPrompt, streamCall(s).text);
}

TEST_F(TranslationTest, AnUnknownWritingSceneGivesTheNeutralPrompt) {
    // A stored value that names no scene must not stop the submit.
    setSetting("writing_scene", "poetic");
    const size_t s = startTranslating();
    EXPECT_EQ(streamCall(s).systemPrompt, SimpleTranslationPrompt::system(WritingScene::neutral));
}

// First piece at once, pieces within 33 ms of the last push batched, the tail pushed at the end,
// and nothing pushed without a new piece however much time passes.
TEST_F(TranslationTest, SnapshotsArePushedAtTheFirstPieceThenAtMostEvery33Milliseconds) {
    const size_t s = startTranslating();
    EXPECT_EQ(pushed(), "");

    advance(500ms);
    // This piece must not count as the first push. If it did, "A", coming 1 ms later, would be
    // held back for the rest of the 33 ms.
    piece(s, "");
    EXPECT_EQ(pushed(), "") << "an empty first piece leaves the output empty";
    EXPECT_FALSE(model().hasTranslationOutput());
    advance(1ms);
    piece(s, "A");
    EXPECT_EQ(pushed(), "A") << "the first text is pushed at once";
    EXPECT_TRUE(model().hasTranslationOutput());

    // Counted from the push of "A", the pieces arrive at 10, 20, 32 and 33 ms. The first three are
    // only collected; the fourth reaches the limit and takes them all along. Until then
    // translationOutput lags just as the views do, since it holds the pushed text and not the
    // received one.
    advance(10ms);
    piece(s, "B");
    advance(10ms);
    piece(s, "C");
    EXPECT_EQ(pushed(), "A");
    EXPECT_EQ(model().translationOutput(), "A");
    advance(12ms);
    piece(s, "D");
    EXPECT_EQ(pushed(), "A") << "32 ms after the last push";
    advance(1ms);
    piece(s, "E");
    EXPECT_EQ(pushed(), "ABCDE") << "33 ms after the last push: the whole text so far";

    advance(5ms);
    // "F" comes 5 ms after the last push and is held. The clock then moves far past the limit, but
    // only another piece or the end makes the model look at it.
    piece(s, "F");
    advance(1000ms);
    EXPECT_EQ(pushed(), "ABCDE") << "no timer pushes the tail";
    end(s);
    EXPECT_EQ(pushed(), "ABCDEF");
    EXPECT_EQ(model().translationPhase(), Phase(State::finished));
    EXPECT_FALSE(model().isTranslationRunning());
}

// The Markdown views' reader is told how much of each snapshot it already has: the text before
// a push or the end's flush, nothing of a new request's, a restored or a cleared text, even where
// that starts with the text before.
TEST_F(TranslationTest, TheViewsAreToldWhatStayedOfTheTextTheyRead) {
    // One reader serves the whole test, because the unchanged prefix is measured against what this
    // reader last read.
    const std::unique_ptr<markdown::MarkdownSnapshotStream> reader = model().translationMarkdownSource()->text();
    const auto expectRead = [&](const QString& text, qsizetype unchangedPrefix) {
        const std::optional<markdown::MarkdownSnapshot> snapshot = reader->next();
        // A failed assertion leaves only this lambda; the test goes on with its next step.
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->text, text);
        EXPECT_EQ(snapshot->unchangedPrefix, unchangedPrefix) << text.toStdString();
    };
    size_t s = startTranslating("Hallo");
    expectRead("", 0);
    piece(s, "Hello");
    expectRead("Hello", 0);
    // More than 33 ms, so the next piece is pushed at once. The reader already has "Hello", which
    // gives a prefix of 5.
    advance(40ms);
    piece(s, " you");
    expectRead("Hello you", 5);
    // Too soon for a push: " all" reaches the reader through the flush at the end, which must also
    // keep the 9 characters of "Hello you".
    advance(1ms);
    piece(s, " all");
    end(s);
    expectRead("Hello you all", 9);

    // The restored text begins with all 13 characters the reader has, yet it is another text, so
    // the prefix is 0.
    model().restoreTranslation("Hallo", {}, QUuid::createUuid(), "Hello you all, too");
    expectRead("Hello you all, too", 0);

    s = startTranslating("Hallo");
    piece(s, "Hello you all");
    advance(40ms);
    // The finished answer begins with the whole restored text, "Hello you all, too", the last
    // thing the reader saw. A plain comparison of the two would report 18 characters as unchanged.
    piece(s, ", too and more");
    end(s);
    // The reader skipped the emptying at the new request's start: growth after it keeps nothing.
    expectRead("Hello you all, too and more", 0);
    model().cancelTranslation(true);
    expectRead("", 0);
}

TEST_F(TranslationTest, hasTranslationOutputAnnouncesOnlyChangesOfEmptiness) {
    const size_t s = startTranslating();
    int announcements = 0;
    // Connected after the submit, so that only the pieces are counted.
    QObject::connect(&model(), &panel::ToolPanelModel::hasTranslationOutputChanged, [&] { ++announcements; });
    for (int i = 0; i < 5; ++i) {
        // Each piece comes late enough to be pushed, so the output changes five times, but only
        // the first change takes it from empty to not empty.
        advance(40ms);
        piece(s, "x");
    }
    EXPECT_EQ(announcements, 1);
}

TEST_F(TranslationTest, TheEndRecordsANewHistoryEntry) {
    const size_t s = startTranslating("Hallo");
    piece(s, "Hello");
    end(s);
    ASSERT_EQ(state().history().size(), 1);
    const HistoryEntry& entry = state().history().front();
    EXPECT_EQ(entry.originalText, "Hallo");
    ASSERT_NE(translationOf(entry), nullptr);
    EXPECT_EQ(translationOf(entry)->text, "Hello");
    // The model remembers the entry it wrote, which lets a later refinement replace that entry
    // instead of adding one.
    EXPECT_EQ(model().translationHistoryID(), entry.id);
}

TEST_F(TranslationTest, AnEndWithOnlyWhiteSpaceFailsAndKeepsIt) {
    const size_t s = startTranslating();
    piece(s, " \n");
    end(s);
    // Blank text counts as no answer, even though the stream itself ended without an error.
    EXPECT_EQ(model().translationPhase(), Phase::failed(LLMError::invalidResponse().localizedDescription()));
    EXPECT_EQ(model().translationOutput(), " \n");
    EXPECT_TRUE(state().history().isEmpty());
}

// An answer cut off keeps every piece that arrived, the one not yet pushed included, and can be
// copied; it is not recorded, and no follow-up refines it.
TEST_F(TranslationTest, AnErrorFailsWithItsTextAndKeepsEveryPieceThatArrived) {
    const size_t s = startTranslating();
    piece(s, "Hel");
    // Within 33 ms of the push of "Hel", so "lo" is still held back when the error arrives, and
    // the failure has to flush it.
    advance(5ms);
    piece(s, "lo");
    end(s, LLMError::apiError("overloaded"));
    EXPECT_EQ(model().translationPhase(), Phase::failed(LLMError::apiError("overloaded").localizedDescription()));
    EXPECT_EQ(model().translationOutput(), "Hello");
    EXPECT_EQ(pushed(), "Hello");
    EXPECT_TRUE(state().history().isEmpty());
    EXPECT_FALSE(model().isTranslationRunning());

    model().copyTranslation();
    EXPECT_EQ(clipboard.text(), "Hello");
    // Refining needs a finished translation; after the failure the text is there but no second
    // stream may open.
    model().refineTranslation(QStringLiteral("shorter"));
    EXPECT_EQ(provider(Kind::gemini).streamCalls.size(), 1u);
}

// A piece already on its way when a new request starts, and everything the old stream sends later,
// change nothing of the new request.
TEST_F(TranslationTest, ASupersededRequestNeverTouchesTheNewOne) {
    const size_t first = startTranslating("eins");
    piece(first, "one");
    // Yielded on the stream directly, so that the piece is still waiting in the event queue when
    // the next submit replaces the request.
    streamCall(first).stream.yield(" late"); // queued, not yet delivered
    model().setInput("zwei");
    model().submit();
    const size_t second = provider(Kind::gemini).streamCalls.size() - 1;
    ASSERT_NE(first, second);
    EXPECT_EQ(pushed(), "") << "the new request starts from empty";
    // Delivers " late" now, with the second request already running. Cancelling the old stream is
    // not enough for this piece; its delivery must be ignored too.
    QCoreApplication::sendPostedEvents();
    piece(first, " later");
    end(first);
    EXPECT_EQ(model().translationOutput(), "");
    EXPECT_EQ(model().translationPhase(), Phase(State::translating));
    EXPECT_TRUE(state().history().isEmpty());

    // The new stream has to work normally after all that, and the one history entry must carry its
    // text and not "eins".
    piece(second, "two");
    end(second);
    EXPECT_EQ(model().translationOutput(), "two");
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history().front().originalText, "zwei");
}

TEST_F(TranslationTest, CancelKeepingTheOutput) {
    struct Case {
        const char* name;
        QString received;
        State expected;
    };
    // Cancelling with text leaves it on show as finished; without text there is nothing to show,
    // and the phase goes back to idle.
    const Case cases[] = {{"text so far", "Hello", State::finished}, {"nothing yet", "", State::idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is shared by both cases; startTranslating activates with clearing, so the
        // second starts from empty.
        const size_t s = startTranslating();
        piece(s, c.received);
        model().cancelTranslation(false);
        EXPECT_EQ(model().translationPhase(), Phase(c.expected));
        EXPECT_EQ(model().translationOutput(), c.received);
        piece(s, " more");
        end(s);
        EXPECT_EQ(model().translationOutput(), c.received);
        // Finished here does not mean recorded: a cancelled answer stays out of the history even
        // after its stream ends.
        EXPECT_TRUE(state().history().isEmpty());
    }
}

TEST_F(TranslationTest, CancelClearingForgetsTheWholeTranslation) {
    const size_t s = startTranslating();
    piece(s, "Hello");
    end(s);
    model().cancelTranslation(true);
    EXPECT_EQ(model().translationPhase(), Phase(State::idle));
    EXPECT_EQ(model().translationOutput(), "");
    EXPECT_EQ(pushed(), "");
    EXPECT_FALSE(model().hasTranslationOutput());
    EXPECT_TRUE(model().translationSourceText().isEmpty());
    EXPECT_FALSE(model().lastTranslationRequest());
    // With the id gone, the next translation cannot overwrite the entry recorded by this one.
    EXPECT_FALSE(model().translationHistoryID());
    EXPECT_EQ(state().history().size(), 1) << "what was recorded stays recorded";
}

TEST_F(TranslationTest, RefinementsCarryEveryNoteAndReplaceTheSameHistoryEntry) {
    setSetting("writing_scene", "casual");
    size_t s = startTranslating("Guten Morgen");
    piece(s, "Good morning");
    end(s);
    // The id is set because the stream ended with text; each refinement below must write to this
    // same entry.
    const QUuid entry = *model().translationHistoryID();

    const QStringList notes{"shorter", "more cheerful"};
    QString current = "Good morning";
    for (int i = 0; i < notes.size(); ++i) {
        // The blanks and the line break around the note must be trimmed, as the expected prompt
        // holds the bare note.
        model().refineTranslation("  " + notes[i] + "\n");
        s = provider(Kind::gemini).streamCalls.size() - 1;
        // Each round sends the original text, the latest translation and all notes so far. Round
        // one has "Good morning" with "shorter" and gets "Morning!"; round two has "Morning!" with
        // both notes and gets "Morning!!".
        EXPECT_EQ(streamCall(s).text,
                  SimpleTranslationPrompt::refinementUserPrompt("Guten Morgen", current, notes.mid(0, i + 1)));
        EXPECT_EQ(streamCall(s).systemPrompt, SimpleTranslationPrompt::refinementSystem(WritingScene::casual));
        current = QStringLiteral("Morning%1").arg(QString(i + 1, '!'));
        piece(s, current);
        end(s);
    }
    EXPECT_EQ(model().translationNotes(), notes);
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history().front().id, entry);
    EXPECT_EQ(state().history().front().contextNotes, notes);
    EXPECT_EQ(translationOf(state().history().front())->text, "Morning!!");
}

TEST_F(TranslationTest, RefinementIsIgnoredUnlessAFinishedTranslationIsShown) {
    const size_t s = startTranslating();
    // Counts afresh at each call. As s is the index of the latest stream, s + 1 is the count as
    // long as no refinement has opened another.
    auto streams = [&] { return provider(Kind::gemini).streamCalls.size(); };
    model().refineTranslation("shorter");
    EXPECT_EQ(streams(), s + 1) << "while translating";
    end(s, LLMError::apiError("down"));
    model().refineTranslation("shorter");
    EXPECT_EQ(streams(), s + 1) << "after a failure";

    const size_t again = startTranslating();
    piece(again, "Hi");
    end(again);
    model().refineTranslation(" \n ");
    EXPECT_EQ(streams(), again + 1) << "a blank note";
    model().selectMode(panel::ToolPanelModel::Mode::grammar);
    model().refineTranslation("shorter");
    EXPECT_EQ(streams(), again + 1) << "in grammar mode";
    // A refused refinement must not leave its note behind, or a later one would send it along.
    EXPECT_TRUE(model().translationNotes().isEmpty());
}

TEST_F(TranslationTest, ARestoredTranslationIsRefinedIntoItsOwnEntry) {
    const size_t s = startTranslating("Hallo");
    piece(s, "Hello");
    end(s);
    const HistoryEntry entry = state().history().front();
    // Activation with clearing comes first, because it would wipe a translation restored before
    // it.
    model().activate(panel::ToolPanelModel::Mode::translation, entry.originalText, true);
    model().restoreTranslation(entry.originalText, entry.contextNotes, entry.id, "Hello");
    EXPECT_EQ(model().translationPhase(), Phase(State::finished));
    EXPECT_EQ(pushed(), "Hello");
    // Nothing was sent for a restored text, so there is no request to remember; refining must
    // manage with the source text, notes and id handed over.
    EXPECT_FALSE(model().lastTranslationRequest());

    model().refineTranslation("formal");
    const size_t refined = provider(Kind::gemini).streamCalls.size() - 1;
    piece(refined, "Greetings");
    end(refined);
    // One entry under the old id shows that the id passed to the restore was used for the refined
    // text.
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history().front().id, entry.id);
}

// Mended: an unconfigured submit while a translation streams stops that stream, so its end can
// neither replace the message nor record a history entry.
TEST_F(TranslationTest, AnUnconfiguredSubmitStopsTheRunningStream) {
    const size_t s = startTranslating();
    piece(s, "Hel");
    keyStore.saveAPIKey(" ", Kind::gemini); // the key removed meanwhile
    // The model has not been told of the lost key; submit itself has to look at the keys again.
    model().submit();
    const Phase message = Phase::failed(L(QString::fromLatin1(panel::ToolPanelModel::kNoProviderMessageKey)));
    EXPECT_EQ(model().translationPhase(), message);
    // The old stream goes on to a normal end, which would turn the failure into a finished "Hello"
    // if it were still heard.
    piece(s, "lo");
    end(s);
    EXPECT_EQ(model().translationPhase(), message);
    EXPECT_TRUE(state().history().isEmpty());
    EXPECT_FALSE(model().isTranslationRunning());
}

TEST_F(TranslationTest, TheCallSettingsGoWithTheCall) {
    configure(Kind::custom);
    // The scripted provider records the settings handed to it with the call, so no connection is
    // made to this address. The trailing slash lets the base URL differ from its stored form, and
    // the expected value goes through the same normalize.
    setSetting("custom_base_url", "https://llm.example/v1/");
    setSetting("mimo_cluster", "ams");
    model().activate(panel::ToolPanelModel::Mode::translation, "Hallo", true);
    // Chosen explicitly, so the test does not depend on which provider activation would pick.
    model().setSelectedProvider(Kind::custom);
    model().submit();
    auto& calls = provider(Kind::custom).streamCalls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].settings.customBaseURL, providers::CustomService::normalize("https://llm.example/v1/"));
    EXPECT_EQ(calls[0].settings.mimoCluster, providers::MiMoCluster::ams);
    EXPECT_EQ(calls[0].model, "local-model");
}

TEST_F(TranslationTest, TheModelGoingAwayCancelsItsStream) {
    const size_t s = startTranslating();
    // Copied before the model goes, so the cancellation can be read afterwards.
    const providers::PendingStream stream = streamCall(s).stream;
    destroyModel();
    EXPECT_TRUE(stream.isCancelled());
    // Neither the piece nor the end may reach the destroyed model, and nothing may be recorded.
    piece(s, "late");
    end(s);
    EXPECT_TRUE(state().history().isEmpty());
}

TEST_F(TranslationTest, CopyPutsTheOutputOnTheClipboardOnlyWhenThereIsOne) {
    model().copyTranslation();
    // With no output the clipboard is not even emptied, so what the user had there stays.
    EXPECT_EQ(clipboard.clearCalls, 0);
    EXPECT_FALSE(clipboard.text());
    const size_t s = startTranslating();
    piece(s, "Hello");
    // A keeper that takes an emptied clipboard over never gets in between.
    clipboard.keeper = QStringLiteral("kept earlier");
    model().copyTranslation();
    // Lets queued work run, so that a takeover set off by the copy would show up in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(clipboard.ownsContent());
    EXPECT_EQ(clipboard.text(), "Hello");
}

/*
 * Drives the popup view through grammar checks and translations and examines what a user would
 * meet: visible sections, texts, contrast, heights, clipboard and history. A test submits a text,
 * then feeds the answer in by hand, a grammar result in one go or a translation as pieces followed
 * by an end that may carry an error, and settles the view before looking at it. Time is advanced
 * by the tests, so the order of pieces and advances decides how much text has been pushed to the
 * document. Two tests stream from a loopback HTTP server through a real client instead, and there
 * real time passes as well. Tests that force an appearance release it at their end, since that
 * setting is shared between tests.
 */
#include "LoopbackHttpServer.h"
#include "PopupViewFixture.h"

#include "core/Localization.h"
#include "panel/content/BorderedButton.h"
#include "panel/content/ErrorView.h"
#include "panel/content/SpacedText.h"
#include "panel/content/SubmitButton.h"
#include "panel/content/TokenLabel.h"
#include "providers/DeepSeekService.h"
#include "providers/SimpleTranslationPrompt.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/scanning/ReticleScanningText.h"
#include "widgets/theme/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QLineEdit>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;
using providers::LLMError;

namespace {

class PopupViewResultsTest : public PopupViewFixture {
protected:
    // Searches afresh on each call instead of keeping a pointer, and gives null when the section
    // or the text view inside it is absent, so tests assert on it before using it.
    widgets::SegmentedTextView* correctedText() {
        QWidget* section = find("correctedSection");
        return section ? section->findChild<widgets::SegmentedTextView*>() : nullptr;
    }
    // The name may belong to either kind of label, so both are tried in turn. The fallback text
    // lets a missing widget fail a comparison with a readable value, and keeps it apart from a
    // label that exists but is empty.
    QString labelText(const char* name) {
        if (auto* label = find<QLabel>(name))
            return label->text();
        if (auto* spaced = find<panel::SpacedText>(name))
            return spaced->text();
        return QStringLiteral("<none>");
    }
    // Submits with a Return key press on the field, so the test covers the view's own key handling
    // and not just the model behind it.
    void followUp(const QString& text) {
        QLineEdit* field = view().followUpField();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Translation mode, submitted through the panel's button, with Gemini configured.
    size_t submitTranslation(const QString& text = QStringLiteral("Hallo Welt")) {
        configure(Kind::gemini);
        model().activate(Mode::translation, text, true);
        view();
        click("submitButton");
        // The index of the newest stream call, which tests hand to piece() and end(). It is
        // meaningful only if the click opened a call on the Gemini provider;
        // translateOverTheWire() ignores it.
        return provider(Kind::gemini).streamCalls.size() - 1;
    }
    // Translates with the client set up for the server's reply, until the translation stops. The
    // panel's clock goes on meanwhile, so that the pieces are pushed as they arrive.
    void translateOverTheWire(LoopbackHttpServer& server, const ScriptedResponse& response) {
        // The reply is queued before the submit, because the request may reach the server as soon
        // as events are processed.
        server.enqueue(response);
        submitTranslation();
        QElapsedTimer waited;
        waited.start();
        // Two clocks run here. Each pass moves the panel's clock by 40 ms, more than the 33 ms
        // between pushes, while processEvents() gives the socket up to 10 ms of real time. The
        // limit of 20 real seconds ends a stream that hangs; the phase is then still translating,
        // and the caller's check of the phase reports it.
        while (model().translationPhase().state() == State::translating && waited.elapsed() < 20000) {
            advance(40ms);
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
};

// One piece of a streamed answer as a chat-completions server sends it.
QByteArray contentEvent(const QString& content) {
    const QJsonObject choice{{"index", 0}, {"delta", QJsonObject{{"content", content}}}};
    // Compact JSON has no line breaks of its own and escapes those in the content as \n, so the
    // only real ones are the two that end the event. A piece holding a blank line therefore cannot
    // split its event in two.
    return "data: " + QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact) + "\n\n";
}

// Expected labels go through the same lookup as the interface, so the tests do not depend on the
// wording of one language.
QString key(const char* name) { return L(QString::fromLatin1(name)); }

TEST_F(PopupViewResultsTest, AGrammarCheckShowsTheScanThenTheCorrectedTextTranslationAndTip) {
    submitGrammar(QStringLiteral("Their going home."));
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);
    auto* scanning = area().findChild<widgets::ReticleScanningText*>();
    ASSERT_TRUE(scanning);
    EXPECT_EQ(scanning->text(), "Their going home.");
    // A follow-up needs a result to refine, so it is not offered while the check is running.
    EXPECT_FALSE(view().canShowFollowUpInput());

    CorrectionResult result = corrected("They're going home.", "Their", "They're");
    result.translation = QStringLiteral("他们要回家了。");
    result.tip = QStringLiteral("“Their” shows possession.");
    answerGrammar(result);

    // A search by type also finds hidden children, so this demands that the scan has left the
    // widget tree, not merely that it is invisible.
    EXPECT_FALSE(area().findChild<widgets::ReticleScanningText*>());
    ASSERT_TRUE(correctedText());
    EXPECT_EQ(correctedText()->correctedText(), "They're going home.");
    EXPECT_EQ(correctedText()->corrections(), result.corrections);
    EXPECT_EQ(labelText("resultTranslation"), "他们要回家了。");
    EXPECT_EQ(labelText("tipText"), "“Their” shows possession.");
    EXPECT_TRUE(view().canShowFollowUpInput());
    EXPECT_TRUE(view().followUpField()->isVisibleTo(&view()));
}

TEST_F(PopupViewResultsTest, TheScanReadsAndStandsWhereTheCorrectedTextWillStand) {
    // Whole blocks, so the text's colour shows unblended.
    const QString blocks = QString(5, QChar(0x2588)) + QLatin1Char(' ') + QString(4, QChar(0x2588));
    // Five blocks, a space and four blocks make two words, so the scan has a separate first word
    // whose frame can be measured.
    submitGrammar(blocks);
    auto* scanning = area().findChild<widgets::ReticleScanningText*>();
    ASSERT_TRUE(scanning);
    settle();
    // Word frames depend on the layout, hence the settle() before. value(0) gives an empty
    // rectangle when there are no frames, which the next assertion catches without an access out
    // of range.
    const QRect firstWord = scanning->wordFrames().value(0).toAlignedRect();
    ASSERT_FALSE(firstWord.isEmpty());
    // The frame is in the scan widget's coordinates. It is mapped into the view, because the
    // column and the contrast samples are measured there.
    const QRect word(scanning->mapTo(&view(), firstWord.topLeft()), firstWord.size());
    QWidget* column = find("grammarResult");
    ASSERT_TRUE(column);
    const QPoint columnTopLeft = column->mapTo(&view(), QPoint(panel::PopupResultArea::kPadding,
                                                                panel::PopupResultArea::kPadding));
    EXPECT_EQ(word.left(), columnTopLeft.x());
    EXPECT_EQ(word.top(), columnTopLeft.y() + 8);
    for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        SCOPED_TRACE(appearance == platform::Appearance::dark ? "dark" : "light");
        platform::AppearanceValue::shared().setForced(appearance);
        // The word's first third: the reticle's dot sits in its middle.
        const QRect text(word.left() + 1, word.top() + 1, word.width() / 3, word.height() - 2);
        // A point 5 pixels under the word shows the panel's background, against which the text's
        // colour is measured.
        const QPoint below(word.center().x(), word.bottom() + 5);
        // A ratio of 4.5 is the minimum that WCAG level AA asks for text of normal size.
        EXPECT_GE(contrastOnPanel(view(), text, below), 4.5);
    }
    // Without this the dark appearance forced in the last pass would stay in force for the tests
    // that run after this one.
    platform::AppearanceValue::shared().setForced(std::nullopt);

    answerGrammar(corrected(QStringLiteral("Yes, they're home."), QStringLiteral("home"), QStringLiteral("home")));
    ASSERT_TRUE(correctedText());
    // No jump when the check ends: the corrected text starts where the scanned one did.
    EXPECT_EQ(correctedText()->mapTo(&view(), QPoint()).x(), word.left());
}

TEST_F(PopupViewResultsTest, TheFollowUpPlaceholderReadsInBothAppearances) {
    submitGrammar();
    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        SCOPED_TRACE(appearance == platform::Appearance::dark ? "dark" : "light");
        platform::AppearanceValue::shared().setForced(appearance);
        // A second view is built once the appearance is forced, on the same state and model. It
        // finds the finished result already there and so has a follow-up field to show without
        // another check.
        panel::PopupView content(state(), model(), panel::PanelContentContext{});
        content.resize(kWidth, content.height());
        content.show();
        settle();
        QLineEdit* field = content.followUpField();
        ASSERT_TRUE(field->isVisibleTo(&content));
        // Whole blocks, so the placeholder's colour shows unblended.
        field->setPlaceholderText(QString(6, QChar(0x2588)));
        // A placeholder is painted only while the field is empty.
        field->clear();
        // The sample starts 4 pixels inside the field and covers the blocks at its left; the
        // background is taken near the right end, away from them.
        const QRect text(field->mapTo(&content, QPoint(4, 4)), QSize(40, field->height() - 8));
        const QPoint beside = field->mapTo(&content, QPoint(field->width() - 4, field->height() / 2));
        EXPECT_GE(contrastOnPanel(content, text, beside), 4.5);
    }
    platform::AppearanceValue::shared().setForced(std::nullopt);
}

// One result and the sections expected for it. The optionals keep an absent translation or tip
// apart from an empty one, since both have to be tried.
struct ShapeCase {
    const char* name;
    bool hasCorrections;
    std::optional<QString> translation;
    std::optional<QString> tip;
    bool translationRow;
    bool tipCard;
    bool perfect;
};

TEST_F(PopupViewResultsTest, TheResultDecidesWhichSectionsShow) {
    // An absent text and an empty one both hide their section, but blank is not empty: a tip of
    // three spaces still gets its card. In the last case both texts are filled in and stay hidden,
    // because a result without corrections shows the perfect view alone.
    const std::vector<ShapeCase> cases = {
        {"an empty translation and a blank tip", true, QString(), QStringLiteral("   "), false, true, false},
        {"no translation and no tip", true, std::nullopt, std::nullopt, false, false, false},
        {"an empty tip", true, QStringLiteral("译文"), QString(), true, false, false},
        {"no corrections hides the rest", false, QStringLiteral("译文"), QStringLiteral("tip"), false, false, true},
    };
    submitGrammar();
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases start from the same correction and override only the flag and the two texts,
        // so a difference in what shows comes from these three fields.
        CorrectionResult result = corrected("They're going home.", "Their", "They're");
        result.hasCorrections = c.hasCorrections;
        result.translation = c.translation;
        result.tip = c.tip;
        // Starts a new check that the next answer can complete. The cases thus follow one another
        // in the same panel, and sections left by one result must disappear with the next.
        state().retry();
        answerGrammar(result);
        EXPECT_EQ(shown("correctedSection"), !c.perfect);
        EXPECT_EQ(shown("resultTranslation"), c.translationRow);
        EXPECT_EQ(shown("tipCard"), c.tipCard);
        EXPECT_EQ(shown("perfectView"), c.perfect);
        EXPECT_EQ(view().canShowFollowUpInput(), !c.perfect);
        if (c.tipCard) {
            // The text is compared untrimmed: the blank tip must come back as its three spaces.
            EXPECT_EQ(labelText("tipText"), *c.tip);
        }
    }
}

TEST_F(PopupViewResultsTest, AFailedCheckShowsItsMessageAndRetriesTheSameText) {
    submitGrammar(QStringLiteral("Their going home."));
    answerGrammar(LLMError::timedOut());
    auto* error = find<panel::ErrorView>("grammarError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message()->text(), LLMError::timedOut().localizedDescription());
    EXPECT_EQ(error->button()->text(), key("popup.retry"));
    EXPECT_FALSE(view().canShowFollowUpInput());

    // The retry has to send the submitted text again by itself, as a second request, with no new
    // submit from the user.
    error->button()->click();
    settle();
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 2u);
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[1].request.originalText, "Their going home.");
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    // find() rather than shown(): after a good answer the error view must not exist at all.
    EXPECT_FALSE(find("grammarError"));
    EXPECT_TRUE(shown("correctedSection"));
}

TEST_F(PopupViewResultsTest, WithoutAProviderTheErrorButtonOpensTheSettings) {
    // No provider is configured before the submit, which is what makes the check fail here. The
    // error view is the same one as for a failed request, but its button offers the settings,
    // since a retry could not help.
    model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
    view();
    click("submitButton");
    auto* error = find<panel::ErrorView>("grammarError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message()->text(), key("error.noProvider"));
    auto* button = error->button();
    EXPECT_EQ(button->text(), key("popup.openSettings"));
    button->click();
    ASSERT_TRUE(settingsWindow);
    EXPECT_EQ(settingsWindow->shownPanes.size(), 1u);
}

// Replies written in HTML are shown as the characters they are.
TEST_F(PopupViewResultsTest, ModelTextIsShownAsPlainText) {
    submitGrammar();
    CorrectionResult result = corrected("They're <b>home</b>.", "Their", "They're");
    result.translation = QStringLiteral("<i>回家</i>");
    result.tip = QStringLiteral("<a href='x'>link</a>");
    answerGrammar(result);
    EXPECT_EQ(labelText("resultTranslation"), "<i>回家</i>");
    EXPECT_EQ(labelText("tipText"), "<a href='x'>link</a>");
}

// The lines a plain text takes on screen: its height over that of its first line shown alone in the
// same font (a fallback font for Chinese makes its lines taller than the font's own).
static int lineCount(const panel::SpacedText* text) {
    // Either character counts as a break, so the first line ends at the first \r or \n whichever
    // convention the text uses.
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    // The first line must fit the label's width without wrapping, or the divisor would already be
    // the height of several lines.
    const panel::SpacedText firstLine(text->text().section(lineBreak, 0, 0), text->font(),
                                      widgets::Theme::Neutral::textLow(), 1, 0);
    // A label 60 pixels high whose first line alone takes 20 gives 60 / 20 = 3 lines. Rounding
    // absorbs small differences between the lines' heights.
    return int(std::lround(double(text->height()) / firstLine.heightForWidth(text->width())));
}

// Line breaks in the result's translation line, its tip and an error message start new lines, in
// each convention they come in, and the texts stay as they came.
TEST_F(PopupViewResultsTest, LineBreaksInPlainTextStartNewLines) {
    submitGrammar();
    CorrectionResult result = corrected("They're going home.", "Their", "They're");
    result.translation = QStringLiteral("他们要回家了。\n他们很高兴。");
    result.tip = QStringLiteral("Read it aloud.\r\n\r\nThen read the verbs once more.");
    answerGrammar(result);
    auto* translation = find<panel::SpacedText>("resultTranslation");
    auto* tip = find<panel::SpacedText>("tipText");
    ASSERT_TRUE(translation && tip);
    EXPECT_EQ(translation->text(), *result.translation);
    EXPECT_EQ(tip->text(), *result.tip);
    EXPECT_EQ(lineCount(translation), 2);
    // Each \r\n is one break: the first paragraph, an empty line and the second make 3. Counting
    // \r and \n separately would give four breaks and 5 lines.
    EXPECT_EQ(lineCount(tip), 3) << "an empty line between the paragraphs";

    // Mixes a \n with a lone \r, so three lines come out only if both are taken as breaks.
    const QString message = QStringLiteral("The model is overloaded.\nTry again\rin a minute.");
    // An answer completes a running check, so a new one is started before the error is fed in.
    click("submitButton");
    answerGrammar(LLMError::apiError(message));
    auto* error = find<panel::ErrorView>("grammarError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message()->text(), LLMError::apiError(message).localizedDescription());
    EXPECT_EQ(lineCount(error->message()), 3);
}

// A server's message with a long address breaks inside the panel instead of widening it or
// running out of sight.
TEST_F(PopupViewResultsTest, ALongUnbrokenWordInAMessageWrapsInsideThePanel) {
    submitGrammar();
    // The 300 letters contain no space or other place to break, so wrapping between words alone
    // could not keep them inside the panel.
    answerGrammar(LLMError::apiError(QStringLiteral("https://llm.example/") + QString(300, QLatin1Char('x'))));
    auto* error = find<panel::ErrorView>("grammarError");
    ASSERT_TRUE(error);
    panel::SpacedText* message = error->message();
    EXPECT_LE(message->width(), kWidth);
    // More than three font heights shows that the word really wrapped and was not just clipped to
    // the width.
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height());
    // The minimum width matters as well as the current one, because a layout that asks for more
    // than the panel's width would push the panel wider.
    EXPECT_LE(view().minimumSizeHint().width(), kWidth);
}

TEST_F(PopupViewResultsTest, AGrammarFollowUpRefinesWithTheTrimmedNoteAndEmptiesTheField) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    // The blank note stays in the field as typed, and the count of requests stays at one: no
    // refinement was started.
    followUp(QStringLiteral("   "));
    EXPECT_EQ(view().followUpField()->text(), "   ") << "a blank note is not sent";
    EXPECT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);

    followUp(QStringLiteral("  it is for a friend \n"));
    EXPECT_EQ(view().followUpField()->text(), "");
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 2u);
    // The note loses its spaces and line break at both ends. The list holds this note only, so the
    // blank one before it was not recorded either.
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[1].request.contextNotes, QStringList{"it is for a friend"});
}

TEST_F(PopupViewResultsTest, ATranslationStreamsIntoTheViewAndFinishesWithReplaceAndHistory) {
    const size_t s = submitTranslation();
    // Between the submit and the first piece there is no text to show, so the progress stands
    // alone and a second submit is blocked.
    EXPECT_TRUE(shown("translationProgress"));
    EXPECT_FALSE(view().submitButton()->isEnabled());

    piece(s, "Hello");
    settle();
    EXPECT_FALSE(find("translationProgress"));
    EXPECT_TRUE(shown("copyTranslation"));
    EXPECT_FALSE(shown("replaceTranslation")) << "no replace while the text still streams";
    ASSERT_TRUE(waitForDocument("Hello"));
    const double first = view().contentHeight();

    // The next piece comes 10 ms after the push of "Hello" and is held back. Another 30 ms make
    // 40, past the limit of 33, so when the full stop arrives it is pushed together with the text
    // that was waiting.
    advance(10ms);
    piece(s, " world,\n\nand a second paragraph that is long enough to wrap onto further lines of the panel");
    EXPECT_EQ(pushed(), "Hello") << "within 33 ms of the last push nothing new is pushed";
    advance(30ms);
    piece(s, ".");
    const QString whole =
        "Hello world,\n\nand a second paragraph that is long enough to wrap onto further lines of the panel.";
    EXPECT_EQ(pushed(), whole);
    ASSERT_TRUE(waitForDocument(whole));
    EXPECT_GT(view().contentHeight(), first) << "the panel grows with the text";
    // Growth has to be reported too: the last height announced must be the one the view has now.
    EXPECT_EQ(reported.back(), view().contentHeight());

    end(s);
    settle();
    EXPECT_TRUE(shown("replaceTranslation"));
    EXPECT_TRUE(view().canShowFollowUpInput());
    // The history gets a single entry for the whole answer, not one for each piece.
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(std::get<HistoryEntry::Translation>(state().history()[0].payload).text, whole);
}

TEST_F(PopupViewResultsTest, ARefinementReplacesTheOutputAndItsHistoryEntry) {
    const size_t s = submitTranslation(QStringLiteral("Guten Tag"));
    piece(s, "Good day");
    end(s);
    settle();
    // Remembered before the refinement, so that the test can tell an updated entry from one that
    // was removed and added again with a new id.
    const QUuid entry = state().history().at(0).id;

    followUp(QStringLiteral(" more casual "));
    EXPECT_EQ(view().followUpField()->text(), "");
    ASSERT_EQ(provider(Kind::gemini).streamCalls.size(), 2u);
    // The refinement's prompt carries the source text, the answer being refined and the trimmed
    // note, since the model needs all three.
    EXPECT_EQ(streamCall(1).text,
              providers::SimpleTranslationPrompt::refinementUserPrompt("Guten Tag", "Good day", {"more casual"}));
    // The old output is cleared as soon as the refinement starts, so its pieces are not appended
    // to the previous answer.
    EXPECT_EQ(pushed(), "");
    EXPECT_TRUE(shown("translationProgress"));

    // Index 1 is the refinement's stream; the first translation was call 0.
    piece(1, "Hi there");
    end(1);
    settle();
    ASSERT_TRUE(waitForDocument("Hi there"));
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history()[0].id, entry);
    EXPECT_EQ(std::get<HistoryEntry::Translation>(state().history()[0].payload).text, "Hi there");
}

// An answer cut off stays on screen as it was rendered, the tail not yet pushed included, with the
// error and its retry beneath it, in sight however long the text; Copy copies it, Replace and the
// follow-up stay off, and the history records nothing.
TEST_F(PopupViewResultsTest, ATranslationCutOffKeepsItsTextWithTheErrorBeneath) {
    QString text = QStringLiteral("Hallo");
    const size_t s = submitTranslation();
    piece(s, text);
    for (int i = 0; i < 30; ++i) {
        const QString paragraph = QStringLiteral("\n\nParagraph %1 of an answer long enough to scroll.").arg(i);
        // Thirty steps of 1 ms bring the clock to 30 ms, still under 33, so none of the paragraphs
        // is pushed before the error comes. That makes the later check prove that the failure
        // itself delivers the waiting tail.
        advance(1ms);
        piece(s, paragraph);
        text += paragraph;
    }
    EXPECT_EQ(pushed(), "Hallo") << "the rest arrived within 33 ms of the first push";
    end(s, LLMError::apiError(QStringLiteral("quota exceeded")));
    settle();
    ASSERT_TRUE(waitForDocument(text));

    auto* error = find<panel::ErrorView>("translationError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message()->text(), LLMError::apiError(QStringLiteral("quota exceeded")).localizedDescription());
    EXPECT_EQ(error->button()->text(), key("popup.retry"));
    QScrollArea* scroll = area().translationScrollArea();
    ASSERT_TRUE(scroll && scroll->isVisibleTo(&view()));
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height()) << "the text is capped and scrolls";
    // Both positions are mapped into the result area, so that "beneath" and "in sight" are judged
    // in one coordinate system.
    const QRect errorInArea(error->mapTo(&area(), QPoint(0, 0)), error->size());
    EXPECT_GE(errorInArea.top(), scroll->mapTo(&area(), QPoint(0, scroll->height())).y()) << "beneath the text";
    EXPECT_TRUE(area().rect().contains(errorInArea)) << "in sight";
    EXPECT_TRUE(shown("copyTranslation"));
    EXPECT_FALSE(shown("replaceTranslation"));
    EXPECT_FALSE(view().canShowFollowUpInput());
    EXPECT_TRUE(state().history().isEmpty());

    click("copyTranslation");
    // The copy must hold the complete text, including the part that was pushed only when the
    // stream failed.
    EXPECT_EQ(clipboard.text(), text);

    error->button()->click();
    settle();
    ASSERT_EQ(provider(Kind::gemini).streamCalls.size(), 2u);
    // The retry repeats the original request unchanged; the partial answer on screen does not
    // become part of it.
    EXPECT_EQ(streamCall(1).text, streamCall(0).text);
    EXPECT_EQ(streamCall(1).systemPrompt, streamCall(0).systemPrompt);
    EXPECT_TRUE(shown("translationProgress"));
    EXPECT_FALSE(shown("translationError"));
}

// A reply of nothing but white space has nothing to keep: the error alone.
TEST_F(PopupViewResultsTest, AnEmptyReplyShowsTheErrorAlone) {
    const size_t s = submitTranslation();
    piece(s, QStringLiteral(" \n"));
    // The stream ends without an error of its own. The failure comes from the reply having no
    // visible content, and it is reported as an invalid response.
    end(s);
    settle();
    auto* error = find<panel::ErrorView>("translationError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisibleTo(&view()));
    EXPECT_EQ(error->message()->text(), LLMError::invalidResponse().localizedDescription());
    EXPECT_FALSE(shown("copyTranslation"));
}

// Real streams from a loopback server, cut off on the wire: the connection drops inside an event,
// or the server sends an error event and more after it.
TEST_F(PopupViewResultsTest, AnswersCutOffOnTheWireKeepWhatArrived) {
    // The server is declared before the client and so is destroyed after it: the client does not
    // outlive the server it talks to.
    LoopbackHttpServer server;
    providers::DeepSeekService client(server.baseUrl().toString());
    translationClient = &client;
    const QStringList pieces = {QStringLiteral("Der Zug"), QStringLiteral(" fährt um acht."),
                                QStringLiteral("\n\nBitte seien"), QStringLiteral(" Sie pünktlich.")};
    // Both replies begin with these four complete events, which is why the same text is expected
    // to survive in both cases.
    QByteArray events;
    for (const QString& piece : pieces)
        events += contentEvent(piece);
    struct Case {
        const char* name;
        ScriptedResponse response;
        LLMError error;
    };
    // In the first case the stream stops inside a JSON string, so " Gute" belongs to no complete
    // event and must not show. In the second, " Gute Reise!" is a valid event but follows the
    // error, and must be ignored.
    const std::vector<Case> cases = {
        {"connection dropped inside an event",
         ScriptedResponse::truncated(200, events + R"(data: {"choices":[{"delta":{"content":" Gute)", 100000),
         LLMError::networkError(QNetworkReply::RemoteHostClosedError)},
        {"error event",
         ScriptedResponse::eventStream(events + R"(data: {"error":{"message":"The model is overloaded."}})" "\n\n" +
                                       contentEvent(QStringLiteral(" Gute Reise!")) + "data: [DONE]\n\n"),
         LLMError::apiError(QStringLiteral("The model is overloaded."))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponse response = c.response;
        // Even the shortest event is longer than 40 bytes, so events are split between fragments
        // and the client has to join them before it can read them.
        response.fragmentSize = 40;
        response.fragmentDelay = 5ms;
        translateOverTheWire(server, response);
        // Checked before any widget: if the stream ended otherwise or ran into the time limit, the
        // checks below would only fail in less telling ways.
        ASSERT_EQ(model().translationPhase(), Phase::failed(c.error.localizedDescription()));
        settle();
        const QString arrived = pieces.join(QString());
        ASSERT_TRUE(waitForDocument(arrived));
        auto* error = find<panel::ErrorView>("translationError");
        ASSERT_TRUE(error && error->isVisibleTo(&view()));
        EXPECT_EQ(error->message()->text(), c.error.localizedDescription());
        EXPECT_TRUE(area().translationScrollArea()->isVisibleTo(&view()));
        EXPECT_FALSE(shown("replaceTranslation"));
        click("copyTranslation");
        EXPECT_EQ(clipboard.text(), arrived);
        EXPECT_TRUE(state().history().isEmpty());
    }
}

// Long answers streamed from the wire in small events, one after another in the same panel: the
// second starts with the whole first one, the third only with its first words, and the first put
// back at last. Each ends shown as its whole text converted at once, whatever the reading kept of
// the answer before it.
TEST_F(PopupViewResultsTest, AnswersThatStartLikeTheOneBeforeEndShownAsTheirWholeText) {
    LoopbackHttpServer server;
    providers::DeepSeekService client(server.baseUrl().toString());
    translationClient = &client;
    QString first;
    // Each round holds a paragraph, a list, a quote, a code block, a formula and a table, so the
    // reading passes through many kinds of block. arg() fills every %1 with the same number: the
    // fourth round has "Paragraph 3", "item 3" and "block 3".
    for (int i = 0; i < 12; ++i)
        first += QStringLiteral("Paragraph %1 with *emphasis* and `code`.\n\n- item %1\n- another\n\n"
                                "> quoted %1\n\n```\nblock %1\n```\n\n$$x^%1$$\n\n"
                                "| a | b |\n|---|---|\n| %1 | c |\n\n")
                     .arg(i);
    QString changed = first;
    // Only the first paragraph matches. "Paragraph 10 with" does not contain "Paragraph 0 with",
    // so everything after the change stays identical to the first answer.
    changed.replace(QStringLiteral("Paragraph 0 with"), QStringLiteral("Paragraph 0, changed, with"));
    const QString answers[] = {first, first + QStringLiteral("More after the first answer.\n\n- and a list"), changed};
    for (const QString& answer : answers) {
        QByteArray events;
        // Cutting every 37 characters pays no heed to the markup, so fences, table rows and
        // formulas can be split between events. mid() simply returns a shorter last piece at the
        // end.
        for (qsizetype at = 0; at < answer.size(); at += 37)
            events += contentEvent(answer.mid(at, 37));
        ScriptedResponse response = ScriptedResponse::eventStream(events + "data: [DONE]\n\n");
        // An event here is far shorter than 400 bytes, so one fragment brings several, the
        // opposite of the small fragments in the test above.
        response.fragmentSize = 400;
        response.fragmentDelay = 2ms;
        translateOverTheWire(server, response);
        ASSERT_EQ(model().translationPhase(), Phase(State::finished));
        EXPECT_TRUE(waitForDocument(answer)) << answer.left(60).toStdString();
    }
    // An earlier translation put back in place of the one shown, which differs from it only at
    // its start.
    model().restoreTranslation(QStringLiteral("Hallo Welt"), {}, QUuid::createUuid(), first);
    EXPECT_TRUE(waitForDocument(first));
}

TEST_F(PopupViewResultsTest, CopyFeedbackLastsUntil1point25SecondsAfterTheLastCopy) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    click("copyCorrectedText");
    EXPECT_EQ(clipboard.text(), "They're going home.");
    EXPECT_TRUE(area().isGrammarCopied());

    // The copies come at 0 s and 1 s. At 2 s the first period of 1.25 s would be over, but only 1
    // s has passed since the second copy; at 2.3 s it is 1.3 s, and the feedback ends.
    motion.advance(1s);
    click("copyCorrectedText");
    motion.advance(1s);
    EXPECT_TRUE(area().isGrammarCopied()) << "the second copy restarted the period";
    motion.advance(300ms);
    EXPECT_FALSE(area().isGrammarCopied());
}

TEST_F(PopupViewResultsTest, CopyingTheTranslationNamesTheButtonCopiedForAWhile) {
    const size_t s = submitTranslation();
    piece(s, "Hello");
    settle();
    auto* copy = find<QAbstractButton>("copyTranslation");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->accessibleName(), key("popup.copyTranslation"));
    // The stream has not ended at this point, so copying has to work on a partial answer too.
    click("copyTranslation");
    EXPECT_EQ(clipboard.text(), "Hello");
    EXPECT_TRUE(area().isTranslationCopied());
    // The change is made in the accessible name, so that a screen reader can tell the copied state
    // as well.
    EXPECT_EQ(copy->accessibleName(), key("popup.copied"));
    motion.advance(1300ms);
    EXPECT_FALSE(area().isTranslationCopied());
    EXPECT_EQ(copy->accessibleName(), key("popup.copyTranslation"));
}

TEST_F(PopupViewResultsTest, ReplaceHandsTheResultToTheState) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    click("replaceCorrectedText");
    // The clipboard is filled at once, while the paste itself is left pending on the clock.
    EXPECT_EQ(clipboard.text(), "They're going home.");
    EXPECT_EQ(clock.pendingCount(), 1u) << "the paste waits for the panel to go";

    // Switches the same panel to translation, so that both kinds of result are replaced in turn
    // against one clock.
    model().selectMode(Mode::translation);
    model().setInput(QStringLiteral("Hallo"));
    click("submitButton");
    const size_t s = provider(Kind::gemini).streamCalls.size() - 1;
    piece(s, "Hello");
    end(s);
    settle();
    click("replaceTranslation");
    EXPECT_EQ(clipboard.text(), "Hello");
    // The first paste has not run yet, so the second one adds to it.
    EXPECT_EQ(clock.pendingCount(), 2u);
}

} // namespace

TEST_F(PopupViewResultsTest, TheWholeReplaceLabelIsBlue) {
    submitGrammar();
    answerGrammar(corrected(QStringLiteral("They're going home."), "Their", "They're"));
    auto* replace = find("replaceCorrectedText");
    ASSERT_TRUE(replace && replace->isVisibleTo(&view()));
    for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        const bool dark = appearance == platform::Appearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        platform::AppearanceValue::shared().setForced(appearance);
        settle();
        // Over a background far from both the text colour and the blue.
        const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
        QImage image(replace->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        // With DrawChildren alone the widget's own window background is left out, so the fill
        // chosen above stays visible around the ink and can be recognised as background.
        replace->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor blue = dark ? QColor(0x6B, 0xC1, 0xFF) : QColor(0x0B, 0x68, 0xCB);
        int bluePixels = 0;
        int otherInk = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel == background)
                    continue;
                // Antialiased ink lies on the line from the background to its colour.
                const double t = std::clamp(double(std::abs(pixel.blue() - background.blue())) /
                                                std::max(1, std::abs(blue.blue() - background.blue())),
                                            0.0, 1.0);
                // Where a pixel lies between the background and the blue, judged by its blue
                // channel, predicts its other channels. In the light case the blue channel runs
                // from 255 to 203: a pixel at 229 gives t = 0.5, so red should be near 133 and
                // green near 180. A difference of 40 or more in either counts as other ink.
                const auto expected = [&](int from, int to) { return from + (to - from) * t; };
                const bool onBlue = std::abs(pixel.red() - expected(background.red(), blue.red())) < 40 &&
                                    std::abs(pixel.green() - expected(background.green(), blue.green())) < 40;
                (onBlue ? bluePixels : otherInk) += 1;
            }
        }
        // Guards against an empty rendering, which would have no wrong ink either.
        EXPECT_GT(bluePixels, 30);
        // A few stray pixels are tolerated: with 200 blue ones, fewer than 20 may be of another
        // colour.
        EXPECT_LT(otherInk, bluePixels / 10) << "ink in another colour than the blue";
    }
    platform::AppearanceValue::shared().setForced(std::nullopt);
}

TEST_F(PopupViewResultsTest, ARefinementKeepsThePanelsHeightUntilItsAnswerIsTallerOrEnds) {
    const QString tall = QStringLiteral("A paragraph long enough to wrap onto several lines of the panel. ").repeated(6);
    const size_t s = submitTranslation(QStringLiteral("Guten Tag"));
    piece(s, tall);
    end(s);
    ASSERT_TRUE(waitForDocument(tall));
    settle();
    const double before = view().contentHeight();
    // The first answer has to make the panel tall, over 378 in all, or the check that it keeps its
    // height would prove little.
    ASSERT_GT(before, 221 + 112 + 45);

    // Cleared so that the loop below sees only the heights reported from the refinement on.
    reported.clear();
    followUp(QStringLiteral("shorter"));
    piece(1, "Hi");
    ASSERT_TRUE(waitForDocument("Hi"));
    settle();
    EXPECT_EQ(view().contentHeight(), before) << "the panel does not collapse while the answer streams";
    // Looks at every height on the way, because a brief collapse that had recovered by now would
    // not show in the final one.
    for (const double height : reported)
        EXPECT_GE(height, before);

    const QString taller = tall + tall;
    // Steps past the 33 ms since the last push, so that the next piece is pushed on arrival.
    advance(40ms);
    // "Hi" is already on screen and takes the place of the first two characters, "A ", so the
    // result is as long as twelve of the sentences against six before.
    piece(1, taller.mid(2));
    ASSERT_TRUE(waitForDocument(QStringLiteral("Hi") + taller.mid(2)));
    settle();
    const double grown = view().contentHeight();
    EXPECT_GT(grown, before) << "taller content grows the panel";

    end(1);
    settle();
    // The held height ends with the stream, so what counts now is that the last height reported
    // agrees with the view.
    EXPECT_EQ(reported.back(), view().contentHeight());
}

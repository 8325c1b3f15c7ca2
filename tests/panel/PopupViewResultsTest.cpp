#include "PopupViewFixture.h"

#include "core/Localization.h"
#include "panel/content/BorderedButton.h"
#include "panel/content/ErrorView.h"
#include "panel/content/SpacedText.h"
#include "panel/content/SubmitButton.h"
#include "panel/content/TokenLabel.h"
#include "providers/SimpleTranslationPrompt.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/scanning/ReticleScanningText.h"

#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;
using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;
using providers::LLMError;

namespace {

class PopupViewResultsTest : public PopupViewFixture {
protected:
    widgets::SegmentedTextView* correctedText() {
        QWidget* section = find("correctedSection");
        return section ? section->findChild<widgets::SegmentedTextView*>() : nullptr;
    }
    QString labelText(const char* name) {
        if (auto* label = find<QLabel>(name))
            return label->text();
        if (auto* spaced = find<panel::SpacedText>(name))
            return spaced->text();
        return QStringLiteral("<none>");
    }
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
        return provider(Kind::gemini).streamCalls.size() - 1;
    }
};

QString key(const char* name) { return L(QString::fromLatin1(name)); }

TEST_F(PopupViewResultsTest, AGrammarCheckShowsTheScanThenTheCorrectedTextTranslationAndTip) {
    submitGrammar(QStringLiteral("Their going home."));
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);
    auto* scanning = area().findChild<widgets::ReticleScanningText*>();
    ASSERT_TRUE(scanning);
    EXPECT_EQ(scanning->text(), "Their going home.");
    EXPECT_FALSE(view().canShowFollowUpInput());

    CorrectionResult result = corrected("They're going home.", "Their", "They're");
    result.translation = QStringLiteral("他们要回家了。");
    result.tip = QStringLiteral("“Their” shows possession.");
    answerGrammar(result);

    EXPECT_FALSE(area().findChild<widgets::ReticleScanningText*>());
    ASSERT_TRUE(correctedText());
    EXPECT_EQ(correctedText()->correctedText(), "They're going home.");
    EXPECT_EQ(correctedText()->corrections(), result.corrections);
    EXPECT_EQ(labelText("resultTranslation"), "他们要回家了。");
    EXPECT_EQ(labelText("tipText"), "“Their” shows possession.");
    EXPECT_TRUE(view().canShowFollowUpInput());
    EXPECT_TRUE(view().followUpField()->isVisibleTo(&view()));
}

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
    const std::vector<ShapeCase> cases = {
        {"an empty translation and a blank tip", true, QString(), QStringLiteral("   "), false, true, false},
        {"no translation and no tip", true, std::nullopt, std::nullopt, false, false, false},
        {"an empty tip", true, QStringLiteral("译文"), QString(), true, false, false},
        {"no corrections hides the rest", false, QStringLiteral("译文"), QStringLiteral("tip"), false, false, true},
    };
    submitGrammar();
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectionResult result = corrected("They're going home.", "Their", "They're");
        result.hasCorrections = c.hasCorrections;
        result.translation = c.translation;
        result.tip = c.tip;
        state().retry();
        answerGrammar(result);
        EXPECT_EQ(shown("correctedSection"), !c.perfect);
        EXPECT_EQ(shown("resultTranslation"), c.translationRow);
        EXPECT_EQ(shown("tipCard"), c.tipCard);
        EXPECT_EQ(shown("perfectView"), c.perfect);
        EXPECT_EQ(view().canShowFollowUpInput(), !c.perfect);
        if (c.tipCard) {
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

    error->button()->click();
    settle();
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 2u);
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[1].request.originalText, "Their going home.");
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    EXPECT_FALSE(find("grammarError"));
    EXPECT_TRUE(shown("correctedSection"));
}

TEST_F(PopupViewResultsTest, WithoutAProviderTheErrorButtonOpensTheSettings) {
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

// A server's message with a long address breaks inside the panel instead of widening it or
// running out of sight.
TEST_F(PopupViewResultsTest, ALongUnbrokenWordInAMessageWrapsInsideThePanel) {
    submitGrammar();
    answerGrammar(LLMError::apiError(QStringLiteral("https://llm.example/") + QString(300, QLatin1Char('x'))));
    auto* error = find<panel::ErrorView>("grammarError");
    ASSERT_TRUE(error);
    panel::SpacedText* message = error->message();
    EXPECT_LE(message->width(), kWidth);
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height());
    EXPECT_LE(view().minimumSizeHint().width(), kWidth);
}

TEST_F(PopupViewResultsTest, AGrammarFollowUpRefinesWithTheTrimmedNoteAndEmptiesTheField) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    followUp(QStringLiteral("   "));
    EXPECT_EQ(view().followUpField()->text(), "   ") << "a blank note is not sent";
    EXPECT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);

    followUp(QStringLiteral("  it is for a friend \n"));
    EXPECT_EQ(view().followUpField()->text(), "");
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 2u);
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[1].request.contextNotes, QStringList{"it is for a friend"});
}

TEST_F(PopupViewResultsTest, ATranslationStreamsIntoTheViewAndFinishesWithReplaceAndHistory) {
    const size_t s = submitTranslation();
    EXPECT_TRUE(shown("translationProgress"));
    EXPECT_FALSE(view().submitButton()->isEnabled());

    piece(s, "Hello");
    settle();
    EXPECT_FALSE(find("translationProgress"));
    EXPECT_TRUE(shown("copyTranslation"));
    EXPECT_FALSE(shown("replaceTranslation")) << "no replace while the text still streams";
    ASSERT_TRUE(waitForDocument("Hello"));
    const double first = view().contentHeight();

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
    EXPECT_EQ(reported.back(), view().contentHeight());

    end(s);
    settle();
    EXPECT_TRUE(shown("replaceTranslation"));
    EXPECT_TRUE(view().canShowFollowUpInput());
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(std::get<HistoryEntry::Translation>(state().history()[0].payload).text, whole);
}

TEST_F(PopupViewResultsTest, ARefinementReplacesTheOutputAndItsHistoryEntry) {
    const size_t s = submitTranslation(QStringLiteral("Guten Tag"));
    piece(s, "Good day");
    end(s);
    settle();
    const QUuid entry = state().history().at(0).id;

    followUp(QStringLiteral(" more casual "));
    EXPECT_EQ(view().followUpField()->text(), "");
    ASSERT_EQ(provider(Kind::gemini).streamCalls.size(), 2u);
    EXPECT_EQ(streamCall(1).text,
              providers::SimpleTranslationPrompt::refinementUserPrompt("Guten Tag", "Good day", {"more casual"}));
    EXPECT_EQ(pushed(), "");
    EXPECT_TRUE(shown("translationProgress"));

    piece(1, "Hi there");
    end(1);
    settle();
    ASSERT_TRUE(waitForDocument("Hi there"));
    ASSERT_EQ(state().history().size(), 1);
    EXPECT_EQ(state().history()[0].id, entry);
    EXPECT_EQ(std::get<HistoryEntry::Translation>(state().history()[0].payload).text, "Hi there");
}

TEST_F(PopupViewResultsTest, AFailedTranslationReplacesTheOutputAndRetriesTheLastRequest) {
    const size_t s = submitTranslation();
    piece(s, "Hal");
    end(s, LLMError::apiError(QStringLiteral("quota exceeded")));
    settle();
    auto* error = find<panel::ErrorView>("translationError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisibleTo(&view()));
    EXPECT_EQ(error->message()->text(), LLMError::apiError(QStringLiteral("quota exceeded")).localizedDescription());
    EXPECT_FALSE(shown("copyTranslation"));

    error->button()->click();
    settle();
    ASSERT_EQ(provider(Kind::gemini).streamCalls.size(), 2u);
    EXPECT_EQ(streamCall(1).text, streamCall(0).text);
    EXPECT_EQ(streamCall(1).systemPrompt, streamCall(0).systemPrompt);
}

TEST_F(PopupViewResultsTest, CopyFeedbackLastsUntil1point25SecondsAfterTheLastCopy) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    click("copyCorrectedText");
    EXPECT_EQ(clipboard.text(), "They're going home.");
    EXPECT_TRUE(area().isGrammarCopied());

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
    click("copyTranslation");
    EXPECT_EQ(clipboard.text(), "Hello");
    EXPECT_TRUE(area().isTranslationCopied());
    EXPECT_EQ(copy->accessibleName(), key("popup.copied"));
    motion.advance(1300ms);
    EXPECT_FALSE(area().isTranslationCopied());
    EXPECT_EQ(copy->accessibleName(), key("popup.copyTranslation"));
}

TEST_F(PopupViewResultsTest, ReplaceHandsTheResultToTheState) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    click("replaceCorrectedText");
    EXPECT_EQ(clipboard.text(), "They're going home.");
    EXPECT_EQ(clock.pendingCount(), 1u) << "the paste waits for the panel to go";

    model().selectMode(Mode::translation);
    model().setInput(QStringLiteral("Hallo"));
    click("submitButton");
    const size_t s = provider(Kind::gemini).streamCalls.size() - 1;
    piece(s, "Hello");
    end(s);
    settle();
    click("replaceTranslation");
    EXPECT_EQ(clipboard.text(), "Hello");
    EXPECT_EQ(clock.pendingCount(), 2u);
}

} // namespace

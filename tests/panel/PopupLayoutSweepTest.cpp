// Every panel state that shows text of a length the user does not choose, at every length up to 300
// characters in English and Chinese, in the narrow and the wide panel, under both interface
// languages (and, run again by CTest, at twice the scale): the panel settles at once, its window as
// tall as its content or its cap, with no scroll bar on its edge.
#include "LogCapture.h"
#include "PopupViewFixture.h"

#include "core/Localization.h"
#include "panel/PopupPanel.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <cmath>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;
using providers::LLMError;

namespace {

// Rounds of the event loop a change may take to come to rest: the content's measure, the panel's
// resize, the scroll views' fitting.
constexpr int kMaximumPasses = 4;
// More than this for one change means the content and the panel resize each other.
constexpr int kMaximumResizes = 6;
constexpr int kLongestText = 300;
// Rows added once the content has passed the panel's height cap, where the result's own scroll bar
// appears and takes width from the text.
constexpr int kRowsPastTheCap = 4;
constexpr int kMostRows = 60;

enum class PanelState { translationError, grammarError, noProvider, cutOffWithError, grammarResult, streaming, followUp };

struct SweepCase {
    PanelState state;
    bool wide;
    AppLanguage language;
};


// The content with a probe on its resizes: how many, and whether one began inside another.
class ProbedView final : public panel::PopupView {
public:
    using PopupView::PopupView;

    int resizes = 0;
    int deepest = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        ++resizes;
        deepest = std::max(deepest, ++m_depth);
        // Stops a runaway before it takes the stack; the depth already tells.
        if (m_depth < 3)
            PopupView::resizeEvent(event);
        --m_depth;
    }

private:
    int m_depth = 0;
};

QString sample(int length, bool chinese) {
    const QString words = chinese ? QStringLiteral("服务器暂时无法处理这个请求，请稍后再试。")
                                  : QStringLiteral("Internal Server Error while minimizing the reply. ");
    return words.repeated(length / int(words.size()) + 1).left(length);
}

// Rows of text, each a paragraph of its own, the last of them as long as the given length.
QString rows(int count, int lastLength, bool chinese) {
    QStringList lines;
    for (int row = 1; row < count; ++row)
        lines << sample(40, chinese);
    lines << sample(lastLength, chinese);
    return lines.join(QStringLiteral("\n\n"));
}

class PopupLayoutSweepTest : public PopupViewFixture, public testing::WithParamInterface<SweepCase> {
protected:
    void TearDown() override {
        window.reset();
        Localization::apply(AppLanguage::en);
        PopupViewFixture::TearDown();
    }

    void open(PanelState panelState, bool wide, AppLanguage language) {
        Localization::apply(language);
        if (panelState != PanelState::noProvider)
            configure(Kind::gemini);
        const bool grammar = panelState == PanelState::grammarError || panelState == PanelState::grammarResult ||
                             panelState == PanelState::noProvider;
        model().activate(grammar ? Mode::grammar : Mode::translation, QStringLiteral("minimizing"), true);
        window = makePopupWindow(wide ? 840 : 440, content);
        window->show(std::nullopt);
        // Layout is what is swept; painting every case would only take time.
        window->panel()->setUpdatesEnabled(false);
        settle();
    }

    // Brings the panel into the state with the text; true once what the state shows has arrived.
    bool enter(PanelState panelState, const QString& text) {
        advance(std::chrono::seconds(1));
        switch (panelState) {
        case PanelState::translationError:
            model().submit();
            end(lastStream(), LLMError::apiError(text));
            return true;
        case PanelState::grammarError:
            model().submit();
            answerGrammar(LLMError::apiError(text));
            return true;
        case PanelState::noProvider:
            model().setInput(text);
            model().submit();
            return true;
        case PanelState::grammarResult:
            model().submit();
            answerGrammar(corrected(text, text.left(1), QStringLiteral("x")));
            return true;
        case PanelState::cutOffWithError:
        case PanelState::streaming:
        case PanelState::followUp: {
            model().submit();
            const size_t stream = lastStream();
            piece(stream, text);
            if (panelState == PanelState::cutOffWithError)
                end(stream, LLMError::apiError(QStringLiteral("HTTP 500: 500 Internal Server Error")));
            else if (panelState == PanelState::followUp)
                end(stream);
            return rendered(text);
        }
        }
        return false;
    }

    // Waits for the streamed view to show the document of the text, without the fixture's pauses.
    bool rendered(const QString& text) {
        markdown::StreamedMarkdownController* controller =
            content->resultArea()->markdownView()->markdownView()->controller();
        const markdown::LaTexPreProcessorImpl preprocessor;
        const markdown::RenderableDocument expected = markdown::renderMarkdown(preprocessor, text, controller->config());
        QElapsedTimer waited;
        waited.start();
        while (!(controller->markdownToRender() == expected)) {
            if (waited.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
        return true;
    }

    size_t lastStream() { return provider(Kind::gemini).streamCalls.size() - 1; }

    // Runs the event loop a round at a time until a round changes nothing; the rounds it took.
    int passesToRest() {
        for (int pass = 1; pass <= 2 * kMaximumPasses; ++pass) {
            const auto before =
                std::make_tuple(window->frame()->height, content->contentHeight(), content->size(), content->resizes);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            if (before ==
                std::make_tuple(window->frame()->height, content->contentHeight(), content->size(), content->resizes))
                return pass;
        }
        return 2 * kMaximumPasses + 1;
    }

    // The panel at rest with this content: as tall as it, or at its cap with the result scrolling.
    void expectFitted() {
        panel::PopupPanel* panel = window->panel();
        ASSERT_TRUE(panel);
        const double height = std::ceil(content->contentHeight());
        const double cap = window->maximumPanelHeight();
        EXPECT_FALSE(panel->scrollArea()->verticalScrollBar()->isVisible()) << "a scroll bar on the panel's edge";
        EXPECT_EQ(content->height(), int(height));
        EXPECT_EQ(content->width(), panel->panelRect().width());
        if (height <= cap) {
            EXPECT_EQ(window->frame()->height, std::max(height, panel::kMinimumPanelHeight));
        } else {
            EXPECT_EQ(window->frame()->height, cap);
        }
        // The result's own scroll view shows a bar exactly when its content is taller than it.
        for (QScrollArea* scroll : {content->resultArea()->grammarScrollArea(),
                                    content->resultArea()->translationScrollArea()}) {
            if (!scroll || !scroll->isVisibleTo(content))
                continue;
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), scroll->widget()->height() > scroll->viewport()->height());
            EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width()) << "the text runs under the bar";
        }
    }

    // Whether the result's own scroll view shows its bar.
    bool resultScrolls() const {
        for (QScrollArea* scroll : {content->resultArea()->grammarScrollArea(),
                                    content->resultArea()->translationScrollArea()}) {
            if (scroll && scroll->isVisibleTo(content) && scroll->verticalScrollBar()->isVisible())
                return true;
        }
        return false;
    }

    ProbedView* content = nullptr;
    std::unique_ptr<panel::PopupWindow> window;
};

TEST_P(PopupLayoutSweepTest, EveryLengthSettlesAtOnceInAPanelAsTallAsItsContent) {
    const SweepCase& sweep = GetParam();
    const PanelState panelState = sweep.state;
    open(panelState, sweep.wide, sweep.language);
    ASSERT_TRUE(content);
    for (const bool chinese : {false, true}) {
        for (int length = 1; length <= kLongestText; ++length) {
            const QString text = sample(length, chinese);
            SCOPED_TRACE(testing::Message() << (chinese ? "Chinese" : "English") << " text of " << length);
            const int resizesBefore = content->resizes;
            ASSERT_TRUE(enter(panelState, text));
            const int passes = passesToRest();
            EXPECT_LE(passes, kMaximumPasses);
            EXPECT_LE(content->resizes - resizesBefore, kMaximumResizes);
            ASSERT_EQ(content->deepest, 1) << "the content resized itself inside its own resize";
            expectFitted();
            if (HasFailure())
                return;
        }
    }
}

// Row by row up to the cap and past it, the last row at two lengths each time:
// at the cap the panel stops, the result scrolls inside with its bar, and no measure of the
// content undoes the one before.
TEST_P(PopupLayoutSweepTest, RowsPastTheHeightCapSettleWithTheBarInsideTheResult) {
    const SweepCase& sweep = GetParam();
    if (sweep.state == PanelState::translationError || sweep.state == PanelState::grammarError ||
        sweep.state == PanelState::noProvider)
        GTEST_SKIP() << "an error or a notice shows no more than a few lines";
    open(sweep.state, sweep.wide, sweep.language);
    ASSERT_TRUE(content);
    const LogCapture log;
    int rowsPastTheCap = 0;
    for (int count = 1; count <= kMostRows && rowsPastTheCap < kRowsPastTheCap; ++count) {
        for (const int lastLength : {10, 40}) {
            const QString text = rows(count, lastLength, sweep.language != AppLanguage::en);
            SCOPED_TRACE(testing::Message() << count << " rows, the last of " << lastLength);
            // A new row is several changes at once (the answer cleared, streamed, ended): what
            // must hold is that it comes to rest, and the log says no measure undid the one before.
            ASSERT_TRUE(enter(sweep.state, text));
            EXPECT_LE(passesToRest(), kMaximumPasses);
            ASSERT_EQ(content->deepest, 1) << "the content resized itself inside its own resize";
            expectFitted();
            if (HasFailure())
                return;
        }
        if (resultScrolls())
            ++rowsPastTheCap;
    }
    EXPECT_EQ(rowsPastTheCap, kRowsPastTheCap) << "the rows never reached the height cap";
    EXPECT_TRUE(log.lines().filter(QStringLiteral("back and forth")).isEmpty()) << log.lines().join(u'\n').toStdString();
}

const char* stateName(PanelState state) {
    switch (state) {
    case PanelState::translationError:
        return "TranslationError";
    case PanelState::grammarError:
        return "GrammarError";
    case PanelState::noProvider:
        return "NoProvider";
    case PanelState::cutOffWithError:
        return "CutOffWithError";
    case PanelState::grammarResult:
        return "GrammarResult";
    case PanelState::streaming:
        return "Streaming";
    case PanelState::followUp:
        return "FollowUp";
    }
    return "";
}

std::string caseName(const SweepCase& sweep) {
    return std::string(stateName(sweep.state)) + (sweep.wide ? "Wide" : "Narrow") +
           (sweep.language == AppLanguage::en ? "English" : "Chinese");
}

void PrintTo(const SweepCase& sweep, std::ostream* os) { *os << caseName(sweep); }

std::vector<SweepCase> everyCase() {
    std::vector<SweepCase> cases;
    for (PanelState state : {PanelState::translationError, PanelState::grammarError, PanelState::noProvider,
                             PanelState::cutOffWithError, PanelState::grammarResult, PanelState::streaming,
                             PanelState::followUp}) {
        for (bool wide : {false, true}) {
            for (AppLanguage language : {AppLanguage::en, AppLanguage::zhHans})
                cases.push_back({state, wide, language});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(States, PopupLayoutSweepTest, testing::ValuesIn(everyCase()),
                         [](const testing::TestParamInfo<SweepCase>& info) { return caseName(info.param); });

} // namespace

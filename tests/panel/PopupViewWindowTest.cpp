#include "PopupViewFixture.h"

#include "panel/PopupPanel.h"
#include "panel/content/SubmitButton.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

// The content in the real panel window, which sizes the panel from the heights it reports.
class PopupViewWindowTest : public PopupViewFixture {
protected:
    void TearDown() override {
        window.reset();
        PopupViewFixture::TearDown();
    }

    void makeWindow() { window = makePopupWindow(440, content); }

    panel::PopupView* content = nullptr;
    std::unique_ptr<panel::PopupWindow> window;
};

TEST_F(PopupViewWindowTest, ThePanelTakesTheContentsHeightAsTheResultArrives) {
    configure(Kind::gemini);
    model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
    makeWindow();
    window->show(std::nullopt);
    settle();
    ASSERT_TRUE(content);
    EXPECT_EQ(window->frame()->height, 220);

    content->submitButton()->click();
    CorrectionResult result = corrected(QString("They're going home. ").repeated(10), "Their", "They're");
    result.tip = QStringLiteral("Read it aloud once more.");
    answerGrammar(result);
    settle();
    const double height = content->contentHeight();
    EXPECT_GT(height, 221 + 72 + 45);
    EXPECT_EQ(window->frame()->height, std::ceil(height));
    EXPECT_EQ(window->panel()->panelGeometry().height(), int(std::ceil(height)));
    EXPECT_EQ(content->height(), int(std::ceil(height)));
}

// A message whose wrapping flips with a scroll bar's width once made the content and the panel
// resize each other without end.
TEST_F(PopupViewWindowTest, AServerErrorAsWideAsThePanelSettles) {
    const size_t stream = startTranslating(QStringLiteral("minimizing"));
    makeWindow();
    window->show(std::nullopt);
    settle();
    ASSERT_TRUE(content);
    end(stream, providers::LLMError::apiError(QStringLiteral("HTTP 500: 500 Internal Server Error")));
    settle();
    ASSERT_EQ(model().translationPhase().state(), State::failed);
    ASSERT_TRUE(window->panel());
    EXPECT_EQ(window->frame()->height, std::ceil(content->contentHeight()));
    EXPECT_FALSE(window->panel()->scrollArea()->verticalScrollBar()->isVisible());
}

// Short content fits the panel exactly in every state: no scroll bar on the panel's edge.
struct FitCase {
    const char* name;
    Mode mode;
    bool configured;
    // The grammar check's answer to the submitted text; none while it runs.
    std::optional<providers::LLMResult<CorrectionResult>> answer;
};

void PrintTo(const FitCase& fit, std::ostream* os) { *os << fit.name; }

class PopupViewFitTest : public PopupViewWindowTest, public testing::WithParamInterface<FitCase> {};

TEST_P(PopupViewFitTest, TheContentFitsThePanel) {
    const FitCase& fit = GetParam();
    if (fit.configured)
        configure(Kind::gemini);
    // Long enough to wrap: the scanning text then needs more than the area's minimum.
    model().activate(fit.mode, QString("Their going home. ").repeated(20), true);
    makeWindow();
    window->show(std::nullopt);
    settle();
    ASSERT_TRUE(content);
    content->submitButton()->click();
    if (fit.answer)
        answerGrammar(*fit.answer);
    settle();
    ASSERT_TRUE(window->panel());
    QScrollArea* scroll = window->panel()->scrollArea();
    EXPECT_LE(content->height(), scroll->viewport()->height())
        << "content " << content->contentHeight() << ", panel " << window->frame()->height;
    EXPECT_EQ(window->frame()->height, std::ceil(content->contentHeight()));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

CorrectionResult withoutIssues() {
    CorrectionResult result;
    result.correctedText = QStringLiteral("They're going home.");
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    States, PopupViewFitTest,
    testing::Values(FitCase{"GrammarScanning", Mode::grammar, true, std::nullopt},
                    FitCase{"GrammarWithoutProvider", Mode::grammar, false, std::nullopt},
                    FitCase{"GrammarFailed", Mode::grammar, true,
                            providers::LLMError::apiError(QStringLiteral("The model is overloaded."))},
                    FitCase{"GrammarWithoutIssues", Mode::grammar, true, withoutIssues()},
                    FitCase{"Translating", Mode::translation, true, std::nullopt},
                    FitCase{"TranslationWithoutProvider", Mode::translation, false, std::nullopt}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

} // namespace

// Under a compositor the panel's corners are see-through: the rows along its bottom edge, the
// follow-up field's tint among them, stay inside the rounded outline.
TEST_F(PopupViewWindowTest, RowsAlongTheEdgeKeepTheRoundedCornersUnderACompositor) {
    configure(Kind::gemini);
    model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
    makeWindow();
    window->show(std::nullopt);
    settle();
    content->submitButton()->click();
    answerGrammar(corrected(QStringLiteral("They're going home."), "Their", "They're"));
    settle();
    ASSERT_TRUE(content->canShowFollowUpInput());
    panel::PopupPanel* panel = window->panel();
    panel->setComposited(true);
    settle();

    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    const QRect outline = panel->panelRect();
    const auto alphaAt = [&](QPoint point) { return qAlpha(image.pixel(int(point.x() * ratio), int(point.y() * ratio))); };
    const struct {
        const char* name;
        QPoint point;
    } corners[] = {
        {"top left", outline.topLeft()},
        {"top right", outline.topRight()},
        {"bottom left", outline.bottomLeft()},
        {"bottom right", outline.bottomRight()},
    };
    const int inside = alphaAt(outline.center());
    ASSERT_GT(inside, 200);
    for (const auto& corner : corners)
        EXPECT_LT(alphaAt(corner.point), 200) << corner.name << " corner is filled";
}

/*
 * Runs the same content inside a real popup window and checks that the window's frame, the panel
 * and the content agree on the height. The usual path is to configure a provider, activate the
 * model with a text, make and show the window, settle, and then submit through the content's own
 * button. The content pointer is null until the window has built its content, so tests look at it
 * only after show(). Further tests cover when the result's scroll bar repaints, which states fit
 * the panel without a scroll bar, and how the rounded corners come out in a grabbed image.
 */
#include "PopupViewFixture.h"

#include "panel/PopupPanel.h"
#include "panel/content/SubmitButton.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

// The content in the real panel window, which sizes the panel from the heights it reports.
class PopupViewWindowTest : public PopupViewFixture {
protected:
    // The window goes first, since its content works on the model and state that the base fixture
    // takes down afterwards.
    void TearDown() override {
        window.reset();
        PopupViewFixture::TearDown();
    }

    void makeWindow(std::optional<bool> composited = std::nullopt) {
        // content is handed over to be filled in, as nothing else here assigns it. The width is
        // 440, and an empty composited leaves that choice to makePopupWindow().
        window = makePopupWindow(440, content, composited);
    }

    // A plain pointer to a widget living in the window; it must not be used after window.reset().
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
    // The frame starts at the height without a result, so the growth below comes from the answer.
    EXPECT_EQ(window->frame()->height, 220);

    content->submitButton()->click();
    CorrectionResult result = corrected(QString("They're going home. ").repeated(10), "Their", "They're");
    result.tip = QStringLiteral("Read it aloud once more.");
    answerGrammar(result);
    settle();
    const double height = content->contentHeight();
    // More than the smallest answered layout, 221 + 72 + 45 = 338, so the content's real measure
    // is at work and not the floor.
    EXPECT_GT(height, 221 + 72 + 45);
    // The content may report a fraction while windows have whole sizes. Rounding up, say 400.2 to
    // 401, leaves room for the last row; rounding down would cut it and bring up a scroll bar.
    EXPECT_EQ(window->frame()->height, std::ceil(height));
    EXPECT_EQ(window->panel()->panelGeometry().height(), int(std::ceil(height)));
    EXPECT_EQ(content->height(), int(std::ceil(height)));
}

// A message whose wrapping flips with a scroll bar's width once made the content and the panel
// resize each other without end.
TEST_F(PopupViewWindowTest, AServerErrorAsWideAsThePanelSettles) {
    // The translation is already running when the window is made; the returned index names the
    // stream that end() later fails.
    const size_t stream = startTranslating(QStringLiteral("minimizing"));
    makeWindow();
    window->show(std::nullopt);
    settle();
    ASSERT_TRUE(content);
    end(stream, providers::LLMError::apiError(QStringLiteral("HTTP 500: 500 Internal Server Error")));
    settle();
    // Makes sure the error text is what is being laid out before any height is compared.
    ASSERT_EQ(model().translationPhase().state(), State::failed);
    ASSERT_TRUE(window->panel());
    EXPECT_EQ(window->frame()->height, std::ceil(content->contentHeight()));
    // This is the panel's own scroll area around the whole content, not the one inside the result.
    EXPECT_FALSE(window->panel()->scrollArea()->verticalScrollBar()->isVisible());
}

// A streamed answer longer than the panel changes the bar's range with every piece while its
// handle mostly keeps its pixels: the bar repaints when what it draws changes, not at every piece.
TEST_F(PopupViewWindowTest, TheResultsScrollBarRepaintsOnlyWhenWhatItDrawsChanges) {
    const size_t stream = startTranslating();
    // Nothing stands below the answer while it streams: without a compositor the panel's rounded
    // outline cuts the bar's lower end off.
    makeWindow(false);
    window->show(std::nullopt);
    settle();
    ASSERT_TRUE(content);
    // Eighty paragraphs are well beyond the panel's height, which the visible bar confirms below.
    const QString answer = QString("A line of the answer.\n\n").repeated(80);
    piece(stream, answer);
    // Waits for the text to reach the document: the bar's range and page step depend on it.
    ASSERT_TRUE(waitForDocument(answer));
    QScrollBar* bar = content->resultArea()->translationScrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The cases express their ranges in page steps, because the handle's share of the groove is
    // page / (range + page) and so does not depend on the actual size.
    const int page = bar->pageStep();

    // before puts the bar into a starting state whose painting is not counted; change is the
    // single step that is measured.
    struct Case {
        const char* name;
        std::function<void(QScrollBar*)> before;
        std::function<void(QScrollBar*)> change;
        bool repaints;
    };
    // With a range of 400 pages the handle's share would be 1/401, so it sits at its minimum
    // length, and 401 pages leave it the same length; at the top it does not move either, hence
    // the only false. From one page to two the share drops from 1/2 to 1/3, which shows. At the
    // end, the value 400 pages is no longer the maximum, so the handle has to leave the end. In
    // the click case the handle fills the upper half, so a point at a quarter of the height lies
    // on it.
    const std::vector<Case> cases = {
        {"a longer content under a handle at its shortest and at the top",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(0); },
         [page](QScrollBar* bar) { bar->setMaximum(401 * page); }, false},
        {"a longer content that shortens the handle",
         [page](QScrollBar* bar) { bar->setRange(0, page); bar->setValue(0); },
         [page](QScrollBar* bar) { bar->setMaximum(2 * page); }, true},
        {"a longer content under a handle at the end",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(400 * page); },
         [page](QScrollBar* bar) { bar->setMaximum(401 * page); }, true},
        {"no more content to scroll",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(0); },
         [](QScrollBar* bar) { bar->setMaximum(0); }, true},
        {"a scroll by one step",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(0); },
         [](QScrollBar* bar) { bar->setValue(bar->singleStep()); }, true},
        {"a shorter bar",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(0); },
         [](QScrollBar* bar) { bar->resize(bar->width(), bar->height() - 10); }, true},
        {"another style",
         [page](QScrollBar* bar) { bar->setRange(0, 400 * page); bar->setValue(0); },
         [](QScrollBar* bar) { bar->setStyleSheet(bar->styleSheet() + "QScrollBar::handle:vertical { min-height: 30px; }"); },
         true},
        {"a click on the handle",
         [page](QScrollBar* bar) { bar->setRange(0, page); bar->setValue(0); },
         [](QScrollBar* bar) { QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 4)); },
         true},
    };
    // Range and value are set anew by every case, but the style and the size are not, so they are
    // saved here and put back after each one.
    const QString style = bar->styleSheet();
    const QSize size = bar->size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(bar);
        // Lets the repaint caused by the starting state happen before the counter is attached.
        settle();
        PaintCounter counter;
        bar->installEventFilter(&counter);
        c.change(bar);
        settle();
        // Detached before the style and size are restored, as that would add paints of its own.
        bar->removeEventFilter(&counter);
        // Only whether it painted is compared, since Qt may merge several updates into one paint
        // event.
        EXPECT_EQ(counter.paints > 0, c.repaints) << counter.paints << " paints";
        bar->setStyleSheet(style);
        bar->resize(size);
    }
}

// Short content fits the panel exactly in every state: no scroll bar on the panel's edge.
struct FitCase {
    // Also becomes the last part of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    Mode mode;
    bool configured;
    // The grammar check's answer to the submitted text; none while it runs.
    std::optional<providers::LLMResult<CorrectionResult>> answer;
};

// googletest finds this by argument type and prints the name in failure messages instead of the
// raw bytes of the struct. It has to stay in the namespace of FitCase to be found.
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
    // Clicked in every case, also without a provider, so that state is tested after an attempt to
    // submit.
    content->submitButton()->click();
    if (fit.answer)
        answerGrammar(*fit.answer);
    settle();
    ASSERT_TRUE(window->panel());
    QScrollArea* scroll = window->panel()->scrollArea();
    // The viewport is the space left inside the scroll area, so content no taller than it has
    // nothing to scroll.
    EXPECT_LE(content->height(), scroll->viewport()->height())
        << "content " << content->contentHeight() << ", panel " << window->frame()->height;
    // The check above would also pass for a panel that is too tall; this one demands the exact
    // height.
    EXPECT_EQ(window->frame()->height, std::ceil(content->contentHeight()));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

// Only the corrected text is set; the remaining fields keep their defaults, so the result lists no
// issue.
CorrectionResult withoutIssues() {
    CorrectionResult result;
    result.correctedText = QStringLiteral("They're going home.");
    return result;
}

// An empty answer leaves a configured request running, which gives the scanning and translating
// states. The cases without a provider have none either, as there is no request to answer.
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
    // Set explicitly, so the outcome does not depend on whether the machine running the test has a
    // compositor.
    panel->setComposited(true);
    settle();

    // Converted to a format with an alpha channel of its own, as the check reads nothing but
    // alpha.
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    // QRect's right and bottom are the last pixels inside it, so all four corner points lie within
    // the outline's rectangle and not one past it.
    const QRect outline = panel->panelRect();
    // Points are in widget coordinates and the image in device pixels: at a ratio of 2, the point
    // (10, 20) is read at (20, 40).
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
    // The centre has to be nearly opaque, or an empty grab would pass the corner checks below.
    ASSERT_GT(inside, 200);
    for (const auto& corner : corners)
        EXPECT_LT(alphaAt(corner.point), 200) << corner.name << " corner is filled";
}

/*
 * Exercises the popup's content widget on its own, on top of the model, state and fake providers
 * that the fixture supplies. Tests act through a control and read the model, or act on the model
 * and read the controls, so the bindings are tried from either side. Requests stay open until a
 * helper such as answerGrammar() or piece() delivers a reply, which lets a test look at the state
 * in between. The later tests follow the height the view computes and the values collected in
 * reported. Layout and animation finish later than the call that starts them, so settle() or
 * motion.advance() has to come before reading their outcome.
 */
#include "LogCapture.h"
#include "PopupViewFixture.h"

#include "core/Localization.h"
#include "panel/content/BlendedIcon.h"
#include "panel/content/SubmitButton.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/picker/GlassProviderPicker.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/GhostButton.h"

#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace std::chrono_literals;
using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

class PopupViewTest : public PopupViewFixture {};

// The text is looked up at the moment of the call, so an expectation made after a language switch
// is in the new language.
QString key(const char* name) { return L(QString::fromLatin1(name)); }

TEST_F(PopupViewTest, TheEditorIsBoundBothWaysAndReturnSubmits) {
    configure(Kind::gemini);
    widgets::QuickTranslationTextEditor* editor = view().editor();
    editor->setFocus();
    QTest::keyClicks(editor, "Helo");
    // Four key presses reach the model without a submit.
    EXPECT_EQ(model().input(), "Helo");

    model().setInput(QStringLiteral("Hello there"));
    EXPECT_EQ(editor->text(), "Hello there");

    QTest::keyClick(editor, Qt::Key_Return);
    // ASSERT rather than EXPECT, because the next line indexes the vector and must not run when it
    // is empty.
    ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), 1u);
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[0].request.originalText, "Hello there");
}

TEST_F(PopupViewTest, TheSelectorDrivesAndFollowsTheModeAndTheSubmitTitle) {
    auto* selector = view().selector();
    EXPECT_EQ(view().submitButton()->title(), key("popup.actionGrammar"));

    selector->segment(Mode::translation)->click();
    EXPECT_EQ(model().mode(), Mode::translation);
    EXPECT_EQ(view().submitButton()->title(), key("popup.actionTranslate"));
    EXPECT_EQ(view().followUpField()->placeholderText(), key("popup.followUpTranslation"));

    // The opposite direction: the mode changes in the model, and the selector, title and
    // placeholder have to follow without a click.
    model().selectMode(Mode::grammar);
    EXPECT_EQ(selector->selection(), Mode::grammar);
    EXPECT_EQ(view().submitButton()->title(), key("popup.actionGrammar"));
    EXPECT_EQ(view().followUpField()->placeholderText(), key("popup.followUpGrammar"));
}

TEST_F(PopupViewTest, ThePickerOffersTheConfiguredProvidersAndStoresTheChoice) {
    configure(Kind::gemini);
    configure(Kind::deepseek);
    auto* picker = view().picker();
    EXPECT_TRUE(picker->isVisibleTo(&view()));
    EXPECT_FALSE(view().configureButton()->isVisibleTo(&view()));
    EXPECT_EQ(picker->providers(), (QList<Kind>{Kind::gemini, Kind::deepseek}));
    EXPECT_EQ(picker->accessibleName(), key("popup.aiService"));

    // The signal is emitted directly instead of opening the picker, so this covers what the view
    // does with a choice: the model, the picker's own selection and the stored setting must all
    // agree afterwards.
    emit picker->selected(Kind::deepseek);
    EXPECT_EQ(model().selectedProvider(), Kind::deepseek);
    EXPECT_EQ(picker->selection(), Kind::deepseek);
    EXPECT_EQ(setting("tool_panel_provider"), "deepseek");
}

// A provider set up while the panel was closed shows up when it opens again.
TEST_F(PopupViewTest, OpeningRefreshesTheConfiguration) {
    // The order is the point: the model is touched before the provider is configured and the view
    // is asked for only afterwards. Swapping the first two lines would let the test pass without a
    // refresh.
    model();
    configure(Kind::mimo);
    EXPECT_TRUE(view().picker()->providers().contains(Kind::mimo));
}

TEST_F(PopupViewTest, WithoutAProviderTheConfigureButtonClosesThePanelAndOpensTheSettings) {
    state().openTool(Mode::grammar); // so there is a panel window to close
    auto* configureButton = view().configureButton();
    EXPECT_TRUE(configureButton->isVisibleTo(&view()));
    EXPECT_FALSE(view().picker()->isVisibleTo(&view()));
    EXPECT_EQ(configureButton->text(), key("popup.configureService"));

    click("configureServiceButton");
    EXPECT_TRUE(popup->calls.contains("close"));
    ASSERT_TRUE(settingsWindow);
    ASSERT_EQ(settingsWindow->shownPanes.size(), 1u);
    // The recorded entry is an empty optional: the settings were opened without naming a pane.
    EXPECT_EQ(settingsWindow->shownPanes[0], std::nullopt);
}

TEST_F(PopupViewTest, PinAndWidthButtonsToggleTheStateAndTheirLabels) {
    EXPECT_EQ(view().pinButton()->accessibleName(), key("popup.pin"));
    EXPECT_EQ(view().pinIcon()->turn().value(), panel::PopupView::kUnpinnedTurn);

    click("pinButton");
    EXPECT_TRUE(state().isPinned());
    EXPECT_EQ(view().pinButton()->accessibleName(), key("popup.unpin"));
    // The target changes with the click, while the value only gets there as the fixture's clock
    // advances. That is why the target is compared before the advance and the value after it, with
    // a small tolerance.
    EXPECT_EQ(view().pinIcon()->turn().target(), 0);
    motion.advance(2s);
    EXPECT_NEAR(view().pinIcon()->turn().value(), 0, 1e-6);

    EXPECT_EQ(view().widthButton()->accessibleName(), key("popup.wideLayout"));
    click("widthButton");
    EXPECT_TRUE(state().isWideLayout());
    EXPECT_EQ(view().widthButton()->accessibleName(), key("popup.narrowLayout"));
    motion.advance(1s);
    EXPECT_EQ(view().widthIcon()->blend().value(), 1);
}

TEST_F(PopupViewTest, WhileCheckingTheControlsThatWouldStartAnotherRequestAreDisabled) {
    // The grammar request is left unanswered here, which holds the state in loading for the checks
    // below.
    submitGrammar();
    EXPECT_TRUE(state().isLoading());
    EXPECT_FALSE(view().submitButton()->isEnabled());
    EXPECT_FALSE(view().picker()->isPickerEnabled());
    EXPECT_FALSE(view().followUpField()->isEnabled());

    answerGrammar(corrected("They're going home.", "Their", "They're"));
    EXPECT_TRUE(view().submitButton()->isEnabled());
    EXPECT_TRUE(view().picker()->isPickerEnabled());
    EXPECT_TRUE(view().followUpField()->isEnabled());
}

TEST_F(PopupViewTest, TheReportedHeightFollowsTheRowsAndTheResult) {
    view();
    // 220 is the height without a result area. With one, the fixed part counts as 221, and the
    // area's height comes on top.
    EXPECT_EQ(view().contentHeight(), 220);
    EXPECT_FALSE(view().hasResultArea());

    submitGrammar();
    ASSERT_TRUE(view().hasResultArea());
    const double checking = view().contentHeight();
    // The result area has a floor of 72 while checking: a measured 60 gives 221 + 72 = 293, a
    // measured 100 gives 221 + 100 = 321.
    EXPECT_EQ(checking, 221 + std::max(72.0, view().resultContentHeight()));
    EXPECT_EQ(reported.back(), checking);

    // Twelve sentences wrap over several lines, so the answer is certain to need more than the
    // checking state did.
    CorrectionResult longer = corrected(QString("They're going home. ").repeated(12), "Their", "They're");
    longer.tip = QStringLiteral("Read it aloud.");
    answerGrammar(longer);
    EXPECT_TRUE(view().canShowFollowUpInput());
    const double withResult = view().contentHeight();
    EXPECT_GT(withResult, checking);
    // Once a follow-up can be asked, its row adds 45: a measured 300 gives 221 + 300 + 45 = 566.
    EXPECT_EQ(withResult, 221 + view().resultContentHeight() + 45);
    EXPECT_EQ(reported.back(), withResult);
    EXPECT_EQ(view().height(), int(withResult));
    // The area is as tall as its content, so nothing scrolls.
    EXPECT_EQ(area().grammarScrollArea()->verticalScrollBar()->maximum(), 0);
}

// Mended with the window: where the cap is reached the result area stops growing and its
// content scrolls; the measured content height still covers all of it.
TEST_F(PopupViewTest, ACappedResultAreaScrolls) {
    // The argument caps the height of the whole content, not of the result area.
    view(420);
    submitGrammar();
    answerGrammar(corrected(QString("They're going home. ").repeated(40), "Their", "They're"));
    // What the fixed rows leave under the cap: 420 - 221 - 45 = 154. The measured content is
    // larger than that, and the difference is what the scroll bar covers.
    EXPECT_EQ(view().resultAreaHeight(), 420 - 221 - 45);
    EXPECT_EQ(view().contentHeight(), 420);
    EXPECT_EQ(reported.back(), 420);
    EXPECT_GT(view().resultContentHeight(), view().resultAreaHeight());
    EXPECT_GT(area().grammarScrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(PopupViewTest, AModeChangeEmptiesTheFollowUpFieldAndForgetsTheMeasuredHeight) {
    submitGrammar();
    answerGrammar(corrected(QString("They're going home. ").repeated(12), "Their", "They're"));
    view().followUpField()->setText(QStringLiteral("keep it short"));
    // 88 is the value the measure returns to after a mode change. If the answer happened to
    // measure 88 too, the check below would prove nothing.
    ASSERT_NE(view().resultContentHeight(), 88);

    model().selectMode(Mode::translation);
    EXPECT_EQ(view().followUpField()->text(), "");
    EXPECT_EQ(view().resultContentHeight(), 88);
    EXPECT_FALSE(view().hasResultArea());
    EXPECT_EQ(view().contentHeight(), 220);
}

TEST_F(PopupViewTest, UnderReducedMotionWordsDoNotFadeInAndCopyIconsSwitchAtOnce) {
    // The setting is shared beyond this view, so it is switched back at the end. That step doubles
    // as a check that an existing view picks up the change.
    platform::AppearanceValue::shared().setReduceMotion(true);
    configure(Kind::gemini);
    model().activate(Mode::translation, QStringLiteral("Hallo"), true);
    view();
    click("submitButton");
    piece(0, "Hello");
    settle();
    ASSERT_TRUE(area().markdownView());
    EXPECT_FALSE(area().markdownView()->animatesText());

    click("copyTranslation");
    auto* icon = find("copyTranslation")->findChild<panel::BlendedIcon*>();
    ASSERT_TRUE(icon);
    // The blend is already at its end although the clock was never advanced, so the icon switched
    // without an animation.
    EXPECT_EQ(icon->blend().value(), 1);
    EXPECT_FALSE(icon->blend().isMoving());

    platform::AppearanceValue::shared().setReduceMotion(false);
    EXPECT_TRUE(area().markdownView()->animatesText());
}

TEST_F(PopupViewTest, ALanguageSwitchRetitlesThePanel) {
    view();
    // Kept from before the switch, to compare with after the return to English.
    const QString english = view().submitButton()->title();
    Localization::apply(AppLanguage::zhHans);
    settle();
    const QString chinese = view().submitButton()->title();
    EXPECT_EQ(chinese, key("popup.actionGrammar"));
    EXPECT_EQ(view().configureButton()->text(), key("popup.configureService"));
    Localization::apply(AppLanguage::en);
    settle();
    // Shows that the two languages really differ here; with equal titles the comparisons with
    // key() would hold even if nothing was retitled.
    EXPECT_NE(chinese, english);
    EXPECT_EQ(view().submitButton()->title(), english);
}

TEST_F(PopupViewTest, TheFactoryBuildsContentForTheStatesOwnPanelModelOnly) {
    // The fixture's state holds a fake model, which the real content cannot show.
    EXPECT_EQ(panel::PopupView::factory(state())({}), nullptr);
}

// A part of the result that is tall in a short result area and short in a tall one (as a
// view that shows more when it has less room would be): each measure of the result resizes the
// area, which makes the next measure undo it, at the same width, and the result and the panel
// would resize each other for as long as the panel is open.
class FlippingHeight final : public QWidget {
public:
    // Watches the area's events without becoming its child. The widget has no parent until a
    // layout takes it in.
    explicit FlippingHeight(QWidget* area) {
        area->installEventFilter(this);
    }
    // Counts resizes of the watched area, not of this widget.
    int flips = 0;
    bool hasHeightForWidth() const override { return true; }
    // The width is ignored on purpose, so a layout cannot settle by finding a width at which the
    // height stays put.
    int heightForWidth(int) const override { return m_tall ? 240 : 120; }
    QSize sizeHint() const override { return {100, heightForWidth(100)}; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // Starts at 120; the first resize of the area makes it 240, the resize that follows
            // from this makes it 120 again, and so on. updateGeometry() tells the layout that the
            // hint changed; without it the cached height would stand and the loop would stop by
            // itself.
            ++flips;
            m_tall = !m_tall;
            updateGeometry();
        }
        // The event is only observed: returning true would keep the area from handling its own
        // resize.
        return false;
    }

private:
    bool m_tall = false;
};

TEST_F(PopupViewTest, AResultThatFlipsItsHeightAsItIsLaidOutIsMeasuredOnlyAFewTimes) {
    submitGrammar();
    answerGrammar(corrected("They're going home.", "Their", "They're"));
    // Created after the ordinary answer is in place, so that the log covers the flipping part
    // alone.
    const LogCapture log;
    auto* flipping = new FlippingHeight(&area());
    // Adding the widget to the layout gives it a parent, which then owns it; nothing here deletes
    // it.
    area().grammarScrollArea()->widget()->layout()->addWidget(flipping);
    // Each round delivers posted events, layout requests among them, and then runs the event loop.
    // A hundred rounds are far more than the few measures expected, and the second call gives any
    // leftover movement the same chance to show.
    const auto turns = [] {
        for (int turn = 0; turn < 100; ++turn) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    };
    turns();
    // Guards the rest: without several flips the part would not have set off the feedback, and the
    // calm below would mean nothing.
    EXPECT_GT(flipping->flips, 2) << "the part never flipped";
    // Exactly one line, so the message appears when the view stops following and is not repeated
    // for later measures.
    EXPECT_EQ(log.lines().filter(QStringLiteral("back and forth")).size(), 1) << log.lines().join(u'\n').toStdString();
    // At rest: neither the part nor the panel moves any more.
    const int flips = flipping->flips;
    // The number of height reports stands for the panel's movement, as the flips do for the
    // part's.
    const size_t reports = reported.size();
    turns();
    EXPECT_EQ(flipping->flips, flips);
    EXPECT_EQ(reported.size(), reports);
    EXPECT_EQ(view().contentHeight(), reported.back());
}

} // namespace

// Each button is larger than the place the row gives it, so neighbours are positioned by the place
// and the fill overlaps the spacing and padding.
TEST_F(PopupViewTest, IconButtonsTakeATwentyPointPlaceWhileTheirFillReachesBeyond) {
    QWidget* pin = find("pinButton");
    QWidget* width = find("widthButton");
    ASSERT_TRUE(pin && width);
    QLabel* title = nullptr;
    for (auto* label : view().findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Vontel"))
            title = label;
    ASSERT_TRUE(title);
    // 12 points of row padding, the 20-point place, 6 points of spacing.
    EXPECT_EQ(title->mapTo(&view(), QPoint()).x(), 12 + 20 + 6);
    for (QWidget* button : {pin, width}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->size(), QSize(25, 25)) << "a 15-point icon inset by 5 points";
        EXPECT_TRUE(button->isVisibleTo(&view()));
    }
    // Centres of integer rectangles are rounded, so one pixel of difference is allowed.
    EXPECT_NEAR(pin->geometry().center().y(), title->geometry().center().y(), 1);
    // The button is 25 wide in a place of 20, so 5 points stick out in total; 2 of them reach past
    // the 12-point padding on the right.
    EXPECT_EQ(width->mapTo(&view(), QPoint(width->width(), 0)).x(), kWidth - 12 + 2);
}

// In the panel the content grows inside a frame that follows it only afterwards: while the frame
// is still the old size, a content that grew must repaint what moved or changed and not what
// stayed, or every piece of a streamed answer repaints the whole panel twice.
TEST_F(PopupViewTest, GrowingWithItsResultRepaintsNothingAboveIt) {
    // Submitted before the view is shown, so the result area already exists and only the answer's
    // arrival makes the content grow.
    submitGrammar();
    QWidget frame;
    // Taller than the content and never resized, like a panel that has not caught up yet.
    frame.resize(kWidth, 900);
    view().setParent(&frame);
    // setParent() hides a widget, so the view needs its own show() besides the frame's.
    view().show();
    frame.show();
    // A window that is not exposed gets no paint events, and a count of zero would then be
    // worthless.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    settle();

    PaintCounter header;
    QWidget* pin = find("pinButton");
    ASSERT_NE(pin, nullptr);
    // Installed only after settle(), so the first painting of the window is not counted.
    pin->installEventFilter(&header);
    const int before = view().height();
    answerGrammar(corrected(QString("They're going home. ").repeated(12), "Their", "They're"));
    settle();
    // Without real growth there would have been no reason to repaint, and the zero below would say
    // nothing.
    EXPECT_GT(view().height(), before);
    EXPECT_EQ(header.paints, 0);
    pin->removeEventFilter(&header);
    // Taken out before the frame goes out of scope: a QWidget deletes its children, and the view
    // would go with it.
    view().setParent(nullptr);
}

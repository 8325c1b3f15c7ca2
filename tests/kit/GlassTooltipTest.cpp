/*
 * Tests tooltips from the inside out: the timer that decides when one shows, the arithmetic that
 * places and sizes the bubble, and then whole windows in which an emitter on an anchor sends its
 * request to the overlay that draws it. Time in the timer and board tests moves by hand through a
 * ManualClock, so delays are checked to the millisecond without waiting. The bubble's fade is the
 * exception and runs on the real event loop. Many tests are tables of steps or cases, with the
 * expected state beside each input.
 */
#include "KitTestSupport.h"

#include "kit/tooltip/GlassTooltipBubble.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "kit/tooltip/GlassTooltipOverlay.h"
#include "kit/tooltip/GlassTooltipTimer.h"
#include "kit/tooltip/TooltipDismiss.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

using namespace vontel::kit;
using namespace vontel::kit::test;

namespace {

// One action and the visibility expected right after it. The defaults matter: a bare {S::enter}
// also asserts that nothing shows yet.
struct Step {
    enum Kind { enter, leave, wait, hideNow } kind;
    int ms = 0;
    bool shownAfter = false;
};

struct TimingCase {
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST(GlassTooltipTimerTest, ShowsAfterTheDelayAndHidesAfterTheGrace) {
    using S = Step;
    // The delay is 600 ms and the grace 180 ms. For a leave, the tooltip is still there at 179 ms
    // and gone one millisecond later; a second enter at 400 ms moves the show to 1000 ms, so it is
    // absent at 800.
    const std::vector<TimingCase> cases{
        {"rest 0.5 s and leave: nothing", {{S::enter}, {S::wait, 500}, {S::leave}, {S::wait, 1000, false}}},
        {"rest 0.6 s: shown", {{S::enter}, {S::wait, 599, false}, {S::wait, 1, true}}},
        {"leave then hide after 0.18 s",
         {{S::enter}, {S::wait, 600, true}, {S::leave, 0, true}, {S::wait, 179, true}, {S::wait, 1, false}}},
        {"back within the grace: stays without a new delay",
         {{S::enter}, {S::wait, 600, true}, {S::leave, 0, true}, {S::wait, 100, true}, {S::enter, 0, true},
          {S::wait, 1000, true}}},
        {"back after the grace: waits again",
         {{S::enter}, {S::wait, 600, true}, {S::leave, 0, true}, {S::wait, 180, false}, {S::enter, 0, false},
          {S::wait, 599, false}, {S::wait, 1, true}}},
        {"a second enter restarts the delay",
         {{S::enter}, {S::wait, 400}, {S::enter}, {S::wait, 400, false}, {S::wait, 200, true}}},
        {"dismissed during the delay: never shown", {{S::enter}, {S::wait, 300}, {S::hideNow}, {S::wait, 1000, false}}},
        {"dismissed while shown, pointer still there: stays hidden",
         {{S::enter}, {S::wait, 600, true}, {S::hideNow, 0, false}, {S::wait, 1000, false}}},
        {"leaving when nothing shows changes nothing", {{S::leave}, {S::wait, 1000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is made before the timer and so outlives it; both are new in each case, which
        // keeps pending delays from leaking into the next one.
        ManualClock clock;
        GlassTooltipTimer timer;
        std::optional<QString> visible;
        // The timer keeps its result in the caller's variable through this pair of getter and
        // setter, so the test can read the state directly.
        const GlassTooltipTimer::Visible binding{[&] { return visible; }, [&](auto v) { visible = v; }};
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(index++);
            switch (step.kind) {
            case S::enter: timer.hover(QStringLiteral("key"), binding); break;
            case S::leave: timer.hover(std::nullopt, binding); break;
            case S::wait: clock.advance(step.ms); break;
            case S::hideNow: timer.hideNow(binding); break;
            }
            // Checked after every step, so a tooltip that flashes up early fails at the step where
            // it appears.
            EXPECT_EQ(visible.has_value(), step.shownAfter);
        }
    }
}

// The gap to the anchor and the margin to the board's edge are both 6. In the first case, below
// would be 270 + 6 + 30 = 306, past 300 - 6, so the bubble goes above at 250 - 6 - 30 = 214; its
// left is the anchor's middle less half its width, 120 - 60 = 60.
TEST(GlassTooltipOverlayTest, PlacesTheBubbleBelowWhenItFitsElseAboveAndKeepsItInside) {
    struct Case {
        const char* name;
        QSizeF board;
        QSizeF bubble;
        QRectF anchor;
        GlassTooltipOverlay::Placement expected;
    };
    // The clamp to the right edge is applied last: a bubble of 120 on a board of 100 gets 100 - 6
    // - 120 = -26, not the left margin. The vertical clamp likewise gives 40 - 6 - 30 = 4 when
    // neither side has room.
    const std::vector<Case> cases{
        {"no room below: above", {400, 300}, {120, 30}, {100, 250, 40, 20}, {{60, 214}, false}},
        {"near the right edge: clamped", {400, 300}, {120, 30}, {380, 10, 16, 16}, {{274, 32}, true}},
        {"near the left edge: clamped", {400, 300}, {120, 30}, {0, 10, 16, 16}, {{6, 32}, true}},
        {"exactly fits below", {400, 300}, {120, 30}, {100, 238, 40, 20}, {{60, 264}, true}},
        {"wider than the board: right edge wins", {100, 300}, {120, 30}, {40, 10, 20, 20}, {{-26, 36}, true}},
        {"no room either way: bottom margin wins", {400, 40}, {120, 30}, {100, 10, 40, 10}, {{60, 4}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = GlassTooltipOverlay::place(c.board, c.bubble, c.anchor);
        EXPECT_EQ(placement.topLeft, c.expected.topLeft);
        EXPECT_EQ(placement.below, c.expected.below);
    }
}

// A field's hint must not lie over the button the user goes to next: the provider pane's model
// field (260 wide, right-aligned) above its Validate & Save button.
TEST(GlassTooltipOverlayTest, ABubbleMovesOffTheControlsBesideItsAnchor) {
    struct Case {
        const char* name;
        QRectF anchor;
        QList<QRectF> controls;
        GlassTooltipOverlay::Placement expected;
    };
    const QSizeF board{720, 500};
    const QSizeF bubble{224, 44};
    const QRectF field{424, 172, 260, 28};
    const QRectF button{557, 221, 127, 28};
    // Centred, the bubble would span x 442 to 666 and y 206 to 250, over the button. Sliding left
    // ends it 6 short of the button: 557 - 6 - 224 = 327. Sliding right would start at 690 and
    // leave the board. A wall across the full width defeats sliding, so the bubble goes above at
    // 172 - 6 - 44 = 122, unless a second wall blocks that too.
    const std::vector<Case> cases{
        {"nothing beside: centred below", field, {}, {{442, 206}, true}},
        {"a button below: slides left off it", field, {button}, {{327, 206}, true}},
        {"a control it does not reach changes nothing", field, {{20, 20, 100, 28}}, {{442, 206}, true}},
        {"below is walled in: above", field,
         {{0, 210, 720, 28}}, {{442, 122}, false}},
        {"no side clears them: centred below as before", field, {{0, 210, 720, 28}, {0, 130, 720, 28}},
         {{442, 206}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = GlassTooltipOverlay::place(board, bubble, c.anchor, c.controls);
        EXPECT_EQ(placement.topLeft, c.expected.topLeft);
        EXPECT_EQ(placement.below, c.expected.below);
    }
}

TEST(GlassTooltipBubbleTest, FitsTheWidestLineRoundedUpPlusTwoUpToTheCap) {
    struct Case {
        const char* name;
        QString text;
        qreal cap;
        qreal expected;
    };
    // One point per character, so line widths are easy to read off.
    const auto measure = [](const QString& line) { return line.size() + (line.contains(QLatin1Char('~')) ? 0.3 : 0); };
    // The tilde adds 0.3 to make a width fractional: ten characters measure 10.3, round up to 11
    // and become 13 with the two added. The cap applies after that, so 250 + 2 is cut to 200 while
    // 151.3 gives 154.
    const std::vector<Case> cases{
        {"rounded up plus two", QStringLiteral("abcdefghi~"), 280, 13},
        {"capped", QString(300, QLatin1Char('x')), 280, 280},
        {"wrapped below its cap", QString(150, QLatin1Char('x')) + QStringLiteral("~"), 200, 154},
        {"wrapped at its cap", QString(250, QLatin1Char('x')), 200, 200},
        {"empty", QString(), 280, 2},
        {"widest line, not the whole text", QStringLiteral("abc\nabcdefgh\nab"), 280, 10},
        {"empty lines count as lines", QStringLiteral("\n\nab"), 280, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlassTooltipBubble::fittedWidth(c.text, measure, c.cap), c.expected);
    }
}

// Guards the fade-out against relying on the entrance animation, which has been deleted by the
// time disappear() is called.
TEST(GlassTooltipBubbleTest, ABubbleThatHasSettledStillFadesOutAndGoes) {
    QWidget board;
    board.resize(200, 100);
    board.show();
    QPointer<GlassTooltipBubble> bubble = new GlassTooltipBubble(GlassTooltipContent::makeText("Copy"), &board);
    bubble->appear();
    // Past the entrance, whose motion is over and gone.
    QTRY_VERIFY(bubble->findChildren<QVariantAnimation*>().isEmpty());
    bubble->disappear();
    // Nothing in the test deletes the bubble; the QPointer turns null once the bubble has
    // destroyed itself at the end of the fade.
    QTRY_VERIFY(bubble.isNull());
}

TEST(GlassTooltipContentTest, KindTextAndWrapWidthMakeTheIdentity) {
    EXPECT_EQ(GlassTooltipContent::makeWrapped("a", 200), GlassTooltipContent::makeWrapped("a", 200));
    EXPECT_FALSE(GlassTooltipContent::makeWrapped("a", 200) == GlassTooltipContent::makeWrapped("a", 280));
    EXPECT_FALSE(GlassTooltipContent::makeText("a") == GlassTooltipContent::makeNote("a"));
}

namespace {

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    // The counter is a child of the widget it watches, and the integer behind count must outlive
    // it.
    EventCounter(QWidget* widget, QEvent::Type type, int* count) : QObject(widget), m_type(type), m_count(count) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++*m_count;
        // Returning false lets the event go on to the widget, so counting changes nothing in its
        // handling.
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};

// Gives each test a fresh window that is a tooltip board, with one anchor near the bottom edge and
// one near the top right corner. The clock is declared before the window, so it is still alive
// while the window and its emitters are destroyed.
class GlassTooltipBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        // The window owns both anchors; the plain pointers are for access alone.
        m_first = new QWidget(m_window.get());
        m_first->setGeometry(100, 250, 40, 20);
        m_second = new QWidget(m_window.get());
        m_second->setGeometry(380, 10, 16, 16);
        // The window has to become a board before boardOf() can find the overlay from one of its
        // children.
        vaskTooltipBoard(m_window.get());
        m_window->show();
        m_overlay = GlassTooltipOverlay::boardOf(m_first);
    }

    // Leaves the pointer on the anchor, with exactly the delay used up; calling it for two anchors
    // in turn keeps both shown.
    void showTooltip(QWidget* anchor) {
        enter(anchor);
        m_clock.advance(600);
    }

    ManualClock m_clock;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
    GlassTooltipOverlay* m_overlay = nullptr;
};

} // namespace

TEST_F(GlassTooltipBoardTest, DrawsTheBubbleOfAHoveredAnchorAboveItWhenBelowHasNoRoom) {
    vaskTooltip(m_first, QStringLiteral("Copy"));
    ASSERT_NE(m_overlay, nullptr);
    showTooltip(m_first);
    ASSERT_TRUE(m_overlay->request());
    EXPECT_EQ(m_overlay->request()->rect, QRectF(100, 250, 40, 20));
    GlassTooltipBubble* bubble = m_overlay->bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->below());
    // QRect::bottom() is the last row inside the rectangle, so the edge is one further; it must
    // sit 6 above the anchor's top at 250.
    EXPECT_EQ(bubble->geometry().bottom() + 1, 250 - 6);
    // The overlay lies over the window's content, so it has to let the pointer through to the
    // anchors beneath.
    EXPECT_TRUE(m_overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    leave(m_first);
    m_clock.advance(180);
    EXPECT_FALSE(m_overlay->request());
    EXPECT_EQ(m_overlay->bubble(), nullptr);
}

TEST_F(GlassTooltipBoardTest, TwoAnchorsShowingAtOnceDrawOnlyTheLaterOne) {
    vaskTooltip(m_first, QStringLiteral("first"));
    vaskTooltip(m_second, QStringLiteral("second"));
    // The order is reversed on purpose: m_first shows last, yet m_second wins, as it was made and
    // given its tooltip later. Which one showed most recently does not decide it.
    showTooltip(m_second);
    showTooltip(m_first);
    ASSERT_TRUE(m_overlay->request());
    EXPECT_EQ(m_overlay->request()->content.text, QStringLiteral("second"));
}

TEST_F(GlassTooltipBoardTest, TheDismissNotificationHidesAndCancelsEveryTooltip) {
    vaskTooltip(m_first, QStringLiteral("first"));
    vaskTooltip(m_second, QStringLiteral("second"));
    showTooltip(m_first);
    // The second anchor is halfway through its delay when the dismissal comes, so this covers a
    // shown tooltip and a pending one together.
    enter(m_second);
    m_clock.advance(300);
    TooltipDismiss::post();
    EXPECT_FALSE(m_overlay->request());
    // Runs well past the 300 ms the second anchor had left, to prove that its delay was cancelled
    // and not just postponed.
    m_clock.advance(1000);
    EXPECT_FALSE(m_overlay->request());
}

TEST_F(GlassTooltipBoardTest, AHiddenOrDestroyedAnchorTakesItsBubbleAway) {
    vaskTooltip(m_first, QStringLiteral("first"));
    showTooltip(m_first);
    // No time passes between hiding and the check, so the bubble must go without the usual grace.
    m_first->hide();
    EXPECT_FALSE(m_overlay->request());

    vaskTooltip(m_second, QStringLiteral("second"));
    showTooltip(m_second);
    ASSERT_TRUE(m_overlay->request());
    // Deleting a child also takes it out of its parent, so the window will not delete it again.
    delete m_second;
    EXPECT_FALSE(m_overlay->request());
    // Lets anything still scheduled for the two anchors run after one has been destroyed; there is
    // no value to check, just that it runs through.
    m_clock.advance(1000);
}

TEST_F(GlassTooltipBoardTest, AShownBubbleFollowsItsAnchorAndFlipsWithoutANewDelay) {
    auto* page = new QWidget(m_window.get());
    page->setGeometry(0, 0, 400, 300);
    auto* anchor = new QWidget(page);
    anchor->setGeometry(100, 20, 40, 20);
    // The window is already visible, and Qt keeps children added after that hidden until they are
    // shown.
    page->show();
    vaskTooltip(anchor, QStringLiteral("scrolls"));
    showTooltip(anchor);
    ASSERT_TRUE(m_overlay->bubble());
    EXPECT_TRUE(m_overlay->bubble()->below());

    // The anchor's geometry inside the page stays the same, so its own move events cannot report
    // this; the move of its parent has to be noticed.
    page->move(0, 230); // the page scrolls: the anchor now sits at y 250
    ASSERT_TRUE(m_overlay->request());
    EXPECT_EQ(m_overlay->request()->rect, QRectF(100, 250, 40, 20));
    EXPECT_FALSE(m_overlay->bubble()->below());
}

TEST_F(GlassTooltipBoardTest, AChangedDismissTokenHidesAtOnce) {
    GlassTooltipEmitter* emitter = vaskTooltip(m_first, QStringLiteral("first"));
    showTooltip(m_first);
    // Any leave event or time on the clock is missing here, so the change of token alone has to
    // take the tooltip away.
    emitter->setDismissToken(1);
    EXPECT_FALSE(m_overlay->request());
}

TEST_F(GlassTooltipBoardTest, AnAnchorOutsideAnyBoardShowsNothing) {
    QWidget lone;
    lone.resize(40, 20);
    GlassTooltipEmitter* emitter = vaskTooltip(&lone, QStringLiteral("nowhere"));
    enter(&lone);
    m_clock.advance(600);
    // The emitter's timing works without a board: it counts itself as shown, while no overlay
    // receives the request.
    EXPECT_TRUE(emitter->isShown());
    EXPECT_FALSE(m_overlay->request());
}

// Keyboard focus on the anchor, or inside it, shows the tooltip as the pointer does (focus that a
// click or the window gives does not); the two count as one presence, so the tooltip goes only once
// both have left.
TEST_F(GlassTooltipBoardTest, KeyboardFocusShowsTheTooltipAsThePointerDoes) {
    auto* field = new QWidget(m_window.get());
    field->setGeometry(150, 100, 80, 20);
    field->setFocusPolicy(Qt::TabFocus);
    auto* editor = new QWidget(field);
    editor->setGeometry(2, 2, 60, 16);
    editor->setFocusPolicy(Qt::StrongFocus);
    auto* elsewhere = new QWidget(m_window.get());
    elsewhere->setGeometry(10, 10, 20, 20);
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    field->show();
    elsewhere->show();
    // Widgets receive focus events only in the active window, so it is activated before the steps
    // begin.
    QApplication::setActiveWindow(m_window.get());
    vaskTooltip(field, QStringLiteral("help"));

    enum Kind { focusField, focusEditor, focusElsewhere, clickField, windowFocusesField, hover, unhover, type, shift, wait };
    struct Step {
        Kind kind;
        int ms;
        bool shownAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The cases share the widgets, the emitter and the clock, so each must end with the tooltip
    // gone, the pointer off the field and the focus elsewhere. A new case that stops earlier would
    // carry its state into the next. Waits of 1000 ms after one of two presences has left run far
    // beyond the 180 ms grace, to show that the other really holds the tooltip.
    const std::vector<Case> cases{
        {"focus shows after the delay and leaving it hides after the grace",
         {{focusField, 0, false}, {wait, 599, false}, {wait, 1, true}, {focusElsewhere, 0, true}, {wait, 180, false}}},
        {"focus that a click or the window gives shows nothing",
         {{clickField, 0, false}, {wait, 1000, false}, {focusElsewhere, 0, false}, {windowFocusesField, 0, false},
          {wait, 1000, false}, {focusElsewhere, 0, false}}},
        {"focus inside the anchor counts",
         {{focusEditor, 0, false}, {wait, 600, true}, {focusElsewhere, 0, true}, {wait, 180, false}}},
        {"the pointer leaving a focused anchor keeps it",
         {{hover, 0, false}, {wait, 600, true}, {focusField, 0, true}, {unhover, 0, true}, {wait, 1000, true},
          {focusElsewhere, 0, true}, {wait, 180, false}}},
        {"focus leaving a hovered anchor keeps it",
         {{focusField, 0, false}, {hover, 0, false}, {wait, 600, true}, {focusElsewhere, 0, true}, {wait, 1000, true},
          {unhover, 0, true}, {wait, 180, false}}},
        {"typing into the anchor hides it until the focus has left and come back",
         {{focusEditor, 0, false}, {wait, 600, true}, {type, 0, false}, {wait, 1000, false}, {focusElsewhere, 0, false},
          {focusEditor, 0, false}, {wait, 600, true}, {focusElsewhere, 0, true}, {wait, 180, false}}},
        {"typing while the pointer rests on it hides it too",
         {{hover, 0, false}, {focusEditor, 0, false}, {wait, 600, true}, {type, 0, false}, {wait, 1000, false},
          {unhover, 0, false}, {focusElsewhere, 0, false}}},
        {"typing during the delay cancels the show", {{focusEditor, 0, false}, {wait, 300, false}, {type, 0, false},
                                                      {wait, 1000, false}, {focusElsewhere, 0, false}}},
        {"a modifier pressed alone leaves it",
         {{focusEditor, 0, false}, {wait, 600, true}, {shift, 0, true}, {focusElsewhere, 0, true}, {wait, 180, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window may have handed the field its focus when it became active.
        elsewhere->setFocus(Qt::TabFocusReason);
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(index++);
            switch (step.kind) {
            case focusField: field->setFocus(Qt::TabFocusReason); break;
            case focusEditor: editor->setFocus(Qt::TabFocusReason); break;
            case focusElsewhere: elsewhere->setFocus(Qt::TabFocusReason); break;
            case clickField: field->setFocus(Qt::MouseFocusReason); break;
            case windowFocusesField: field->setFocus(Qt::ActiveWindowFocusReason); break;
            case hover: enter(field); break;
            case unhover: leave(field); break;
            // The key goes straight to the editor inside the anchor, so the emitter has to notice
            // typing in a child and not just in the field itself.
            case type: QTest::keyClick(editor, Qt::Key_A); break;
            case shift: QTest::keyClick(editor, Qt::Key_Shift, Qt::ShiftModifier); break;
            case wait: m_clock.advance(step.ms); break;
            }
            // Looks at the overlay's request and not at the emitter, so the whole path from focus
            // or pointer to the board is covered.
            EXPECT_EQ(m_overlay->request().has_value(), step.shownAfter);
        }
    }
}

// Escape takes a shown tooltip away and goes no further; with none shown it reaches the window.
TEST_F(GlassTooltipBoardTest, EscapeTakesAShownTooltipAwayFirst) {
    auto* field = new QLineEdit(m_window.get());
    field->setGeometry(150, 100, 80, 20);
    field->show();
    QApplication::setActiveWindow(m_window.get());
    vaskTooltip(field, QStringLiteral("help"));
    int escapes = 0;
    // Counts key presses that get as far as the window: one that the line edit leaves unaccepted
    // is passed on to its parent. The counter is on the stack and goes before the fixture destroys
    // the window.
    EventCounter counter(m_window.get(), QEvent::KeyPress, &escapes);
    // The window may have handed the field its focus when it became active.
    field->clearFocus();
    // Setting the focus on a widget that already has it sends no event, so without clearing it
    // first the Tab reason could go unseen.
    field->setFocus(Qt::TabFocusReason);
    m_clock.advance(600);
    ASSERT_TRUE(m_overlay->request());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(m_overlay->request());
    // The first Escape is used up by hiding the tooltip; the second finds none and travels on to
    // the window.
    EXPECT_EQ(escapes, 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
}

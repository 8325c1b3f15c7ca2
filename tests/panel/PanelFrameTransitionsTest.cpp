/*
 * Drives PanelFrameTransitions with an in-memory host and a hand-advanced clock, so a test decides
 * exactly how much time passes between calls. Width targets come from widthFrame, and the host
 * works out height targets through targetFrame. The expected sequence is a width animation, a
 * short settle pause that collects reported heights, then at most a height animation, with
 * isUpdatingPanelFrame staying true until the sequence is over. The host records frames and saved
 * corners, which lets the tests count moves and saves as well as compare end positions.
 */
#include "panel/PanelFrameTransitions.h"
#include "panel/PanelPlacement.h"
#include "platform/Appearance.h"

#include "FakePanelClock.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vontel::panel;
using vontel::platform::AppearanceValue;
using vontel::test::FakePanelClock;

namespace {

constexpr BottomLeftRect kVisible{0, 0, 1440, 900};

// A panel hanging from its top edge, with the placement's cap of 600 points.
class FakeHost : public PanelFrameHost {
public:
    std::optional<BottomLeftRect> panelFrame() const override { return frame; }
    // Logs the move besides applying it, so an empty list proves that nothing was set, even to an
    // equal frame.
    void setPanelFrame(const BottomLeftRect& value) override {
        frame = value;
        frames.push_back(value);
    }
    // Reads the frame without a check, as saveTopLeft does, so the transitions must find a panel
    // through panelFrame before calling either.
    BottomLeftRect targetFrame(double contentHeight) const override {
        return vontel::panel::targetFrame(contentHeight, *frame, GrowthEdge::top, 600, kVisible);
    }
    void saveTopLeft() override { savedTopLeft.push_back(*frame); }

    // The top edge lies at 300 + 200 = 500 and the centre at 500 + 220 = 720; the expected numbers
    // in the tests follow from these two.
    std::optional<BottomLeftRect> frame = BottomLeftRect{500, 300, 440, 200};
    std::vector<BottomLeftRect> frames;
    std::vector<BottomLeftRect> savedTopLeft;
};

class PanelFrameTransitionsTest : public ::testing::Test {
protected:
    // The reduce-motion setting is shared by the whole process; left on, it would make the
    // animation tests that run afterwards jump.
    void TearDown() override { AppearanceValue::shared().setReduceMotion(false); }

    // Widens the panel and lets the width animation run to its end, into the settle pause.
    void widenAndFinish() {
        transitions.applyLayoutWidth(widthFrame(840, host.frame->x + host.frame->width / 2, *host.frame, kVisible));
        clock.advance(0.25);
        ASSERT_FALSE(transitions.animation());
        ASSERT_TRUE(transitions.isAwaitingHeightSettle());
    }

    FakeHost host;
    FakePanelClock clock;
    // Must stay below host and clock: members are initialised in declaration order and destroyed
    // in reverse, and this one is built from both.
    PanelFrameTransitions transitions{host, clock};
};

} // namespace

TEST_F(PanelFrameTransitionsTest, RestingPanelTakesANewHeightAtOnce) {
    // With no width change under way there is no pause and no animation. The top edge stays at
    // 500, so a height of 300 puts the origin at y = 200.
    transitions.resizePanel(300);
    EXPECT_EQ(host.frame, (BottomLeftRect{500, 200, 440, 300}));
    EXPECT_FALSE(transitions.animation());
    EXPECT_FALSE(clock.framesRunning());
    EXPECT_FALSE(transitions.isUpdatingPanelFrame());
    EXPECT_TRUE(host.savedTopLeft.empty());
}

TEST_F(PanelFrameTransitionsTest, ChangeOfHalfAPointOrLessDoesNothing) {
    // The content height 200.2 rounds up to 201, which is only 0.4 away from the current 200.6.
    host.frame = BottomLeftRect{500, 300, 440, 200.6};
    transitions.resizePanel(200.2);
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(PanelFrameTransitionsTest, WidthAnimatesAroundTheCentreInAQuarterSecond) {
    const BottomLeftRect target = widthFrame(840, host.frame->x + host.frame->width / 2, *host.frame, kVisible);
    transitions.applyLayoutWidth(target);
    ASSERT_TRUE(transitions.animation());
    EXPECT_EQ(transitions.animation()->kind, PanelFrameAnimationKind::width);
    EXPECT_DOUBLE_EQ(transitions.animation()->duration, 0.25);
    EXPECT_TRUE(transitions.isUpdatingPanelFrame());

    // One hundredth of a second before the end the target is not reached yet, and the corner is
    // not saved while the panel is still on its way.
    clock.advance(0.24);
    EXPECT_NE(host.frame, target);
    for (const BottomLeftRect& frame : host.frames)
        EXPECT_NEAR(frame.x + frame.width / 2, 720, 1e-9);
    EXPECT_TRUE(host.savedTopLeft.empty());

    clock.advance(0.01);
    EXPECT_EQ(host.frame, target);
    EXPECT_EQ(host.savedTopLeft.size(), 1u);
    EXPECT_FALSE(clock.framesRunning());
    // The settle pause follows; the panel counts as moved by the program until it is over.
    EXPECT_TRUE(transitions.isAwaitingHeightSettle());
    EXPECT_TRUE(transitions.isUpdatingPanelFrame());
    clock.advance(0.024);
    EXPECT_FALSE(transitions.isAwaitingHeightSettle());
    EXPECT_FALSE(transitions.isUpdatingPanelFrame());
    // The pause ended with no height waiting, so it adds no second save.
    EXPECT_EQ(host.savedTopLeft.size(), 1u);
}

TEST_F(PanelFrameTransitionsTest, HeightReportedDuringTheWidthChangeAnimatesAfterThePause) {
    struct Case {
        const char* name;
        double content;
        double duration;
    };
    // The duration grows with the distance from the current height of 200: 0.12 s plus 0.08 s per
    // 240 points, at most 0.20 s. So 60 points give 0.12 + 0.02 = 0.14, while 280 points stay at
    // 0.20. Direction does not matter.
    const Case cases[] = {
        {"280 points", 480, 0.20},
        {"240 points", 440, 0.20},
        {"60 points", 260, 0.14},
        {"80 points down", 120, 0.12 + 0.08 * 80 / 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's members of the same names, so each case starts with a fresh
        // panel and a clock of its own.
        FakeHost host;
        FakePanelClock clock;
        PanelFrameTransitions transitions{host, clock};
        transitions.applyLayoutWidth(widthFrame(840, host.frame->x + host.frame->width / 2, *host.frame, kVisible));
        clock.advance(0.1);
        // A height arriving during the width animation is only stored; the width animation goes on
        // undisturbed.
        transitions.resizePanel(c.content);
        EXPECT_EQ(transitions.pendingPanelHeight(), c.content);
        EXPECT_EQ(transitions.animation()->kind, PanelFrameAnimationKind::width);

        clock.advance(0.15);
        EXPECT_EQ(host.frame->height, 200);
        // Brackets the pause: nothing has started 23 ms after the width ended, and 2 ms later the
        // height animation runs.
        clock.advance(0.023);
        EXPECT_FALSE(transitions.animation());
        clock.advance(0.002);
        ASSERT_TRUE(transitions.animation());
        EXPECT_EQ(transitions.animation()->kind, PanelFrameAnimationKind::height);
        EXPECT_NEAR(transitions.animation()->duration, c.duration, 1e-12);
        EXPECT_FALSE(transitions.pendingPanelHeight());

        // The extra frame leaves room for the tick that lands on or past the end, as a duration
        // like 0.1467 s need not coincide with a frame.
        clock.advance(c.duration + FakePanelClock::kFrame);
        EXPECT_EQ(host.frame, (BottomLeftRect{300, 500 - c.content, 840, c.content}));
        EXPECT_FALSE(transitions.isUpdatingPanelFrame());
        EXPECT_FALSE(clock.framesRunning());
        EXPECT_EQ(host.savedTopLeft.size(), 2u);
    }
}

TEST_F(PanelFrameTransitionsTest, HeightWithinHalfAPointAfterThePauseEndsTheTransition) {
    widenAndFinish();
    // Equal to the current height, so the end of the pause finds nothing worth animating and
    // closes the transition instead of starting an animation of no distance.
    transitions.resizePanel(200);
    clock.advance(0.03);
    EXPECT_FALSE(transitions.animation());
    EXPECT_FALSE(transitions.isUpdatingPanelFrame());
}

TEST_F(PanelFrameTransitionsTest, HeightsEvery10msKeepPostponingThePause) {
    widenAndFinish();
    // Ten reports span 100 ms, several times the pause, yet none starts an animation, because each
    // report restarts the wait.
    for (int report = 0; report < 10; ++report) {
        transitions.resizePanel(300 + report);
        clock.advance(0.010);
        EXPECT_FALSE(transitions.animation());
        EXPECT_TRUE(transitions.isAwaitingHeightSettle());
    }
    // Together with the loop's last 10 ms this makes 25 ms since the final report. That latest
    // height, 300 + 9, is the one used.
    clock.advance(0.015);
    ASSERT_TRUE(transitions.animation());
    EXPECT_EQ(transitions.animation()->targetFrame.height, 309);
}

TEST_F(PanelFrameTransitionsTest, HeightsDuringAHeightAnimationFollowIt) {
    widenAndFinish();
    transitions.resizePanel(500);
    clock.advance(0.03);
    ASSERT_TRUE(transitions.animation());
    // The running animation keeps its target of 500; of the two new heights only the later one is
    // kept.
    transitions.resizePanel(350);
    transitions.resizePanel(400);
    EXPECT_EQ(transitions.animation()->targetFrame.height, 500);
    EXPECT_EQ(transitions.pendingPanelHeight(), 400);

    // The first animation ends a few milliseconds before this point, less than a settle pause, so
    // the follow-up to 400 must start without another pause.
    clock.advance(0.20);
    ASSERT_TRUE(transitions.animation());
    EXPECT_EQ(transitions.animation()->targetFrame.height, 400);
    clock.advance(0.20);
    EXPECT_EQ(host.frame->height, 400);
    EXPECT_FALSE(transitions.isUpdatingPanelFrame());
}

TEST_F(PanelFrameTransitionsTest, WidthChangeReplacesARunningHeightAnimation) {
    widenAndFinish();
    transitions.resizePanel(500);
    clock.advance(0.05);
    ASSERT_EQ(transitions.animation()->kind, PanelFrameAnimationKind::height);
    const std::size_t saved = host.savedTopLeft.size();

    // Built from the frame as it stands midway, so the target carries a height between 200 and
    // 500.
    const BottomLeftRect target = widthFrame(440, host.frame->x + host.frame->width / 2, *host.frame, kVisible);
    transitions.applyLayoutWidth(target);
    EXPECT_EQ(transitions.animation()->kind, PanelFrameAnimationKind::width);
    clock.advance(0.25);
    // Only the width animation finished; the height stays where the replaced one left it.
    EXPECT_EQ(host.savedTopLeft.size(), saved + 1);
    EXPECT_EQ(host.frame, target);
    EXPECT_EQ(host.frame->width, 440);
}

TEST_F(PanelFrameTransitionsTest, ReducedMotionJumpsAndRemembersTheCorner) {
    AppearanceValue::shared().setReduceMotion(true);
    const BottomLeftRect target = widthFrame(840, host.frame->x + host.frame->width / 2, *host.frame, kVisible);
    transitions.applyLayoutWidth(target);
    EXPECT_EQ(host.frame, target);
    EXPECT_EQ(host.frames.size(), 1u);
    EXPECT_FALSE(transitions.animation());
    EXPECT_FALSE(transitions.isUpdatingPanelFrame());
    ASSERT_EQ(host.savedTopLeft.size(), 1u);
    EXPECT_EQ(host.savedTopLeft.front(), target);

    // The jump left no settle pause behind, so the height is applied directly, as the second and
    // last move.
    transitions.resizePanel(420);
    EXPECT_EQ(host.frame->height, 420);
    EXPECT_EQ(host.frames.size(), 2u);
}

TEST_F(PanelFrameTransitionsTest, UnchangedWidthStartsNothing) {
    // Differs by 0.2 in x and 0.4 in width, both under half a point.
    transitions.applyLayoutWidth(BottomLeftRect{500.2, 300, 440.4, 200});
    EXPECT_FALSE(transitions.animation());
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(PanelFrameTransitionsTest, CancelDropsEverything) {
    widenAndFinish();
    transitions.resizePanel(400);
    // Cancelled inside the pause with a height waiting: the scheduled call, the pause and the
    // stored height must all go, or the panel would still grow later.
    transitions.cancel();
    EXPECT_FALSE(clock.callPending());
    EXPECT_FALSE(transitions.isAwaitingHeightSettle());
    EXPECT_FALSE(transitions.pendingPanelHeight());
    clock.advance(0.5);
    EXPECT_EQ(host.frame->height, 200);
}

TEST_F(PanelFrameTransitionsTest, WithoutAPanelNothingMovesAndTheTicksStop) {
    transitions.applyLayoutWidth(widthFrame(840, host.frame->x + host.frame->width / 2, *host.frame, kVisible));
    clock.advance(0.05);
    // The panel disappears in mid-animation; the next tick has to notice this and stop the frames.
    host.frame.reset();
    const std::size_t moves = host.frames.size();
    clock.advance(0.05);
    EXPECT_FALSE(clock.framesRunning());
    EXPECT_EQ(host.frames.size(), moves);
    transitions.resizePanel(300);
    EXPECT_EQ(host.frames.size(), moves);
}

TEST(TimingCurve, EasesFromZeroToOne) {
    // The standard "ease" curve passes 0.8024 at half time.
    const TimingCurve ease{0.25, 0.1, 0.25, 1};
    EXPECT_NEAR(ease.valueAt(0.5), 0.8024, 1e-4);
    // Inputs outside 0 to 1 are held at the ends, so a late tick cannot overshoot the target. The
    // loop checks that values never run backwards, apart from rounding.
    for (const TimingCurve& curve : {kLayoutWidthCurve, kHeightSettleCurve}) {
        EXPECT_EQ(curve.valueAt(-1), 0);
        EXPECT_EQ(curve.valueAt(0), 0);
        EXPECT_EQ(curve.valueAt(1), 1);
        EXPECT_EQ(curve.valueAt(2), 1);
        double previous = 0;
        for (int step = 1; step <= 100; ++step) {
            const double value = curve.valueAt(step / 100.0);
            EXPECT_GE(value, previous - 1e-9);
            previous = value;
        }
    }
}

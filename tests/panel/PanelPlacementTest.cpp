/*
 * Checks the placement functions with tables of hand-computed frames, then with random desktops.
 * Coordinates grow upwards, so a rectangle's y is its bottom edge and a panel hanging from its top
 * edge gets a smaller y as it grows. The tables cover the parts in turn: choosing a side of the
 * selection, the origin with and without an anchor, the screen, and later height and width
 * changes. The last test chains them as a panel's life would, feeding the opening's edge, cap and
 * centre into repeated resizes, and requires the frame to keep its margins after each step.
 */
#include "panel/PanelPlacement.h"

#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace vontel::panel;
using vontel::platform::BottomLeftPoint;
using vontel::platform::BottomLeftRect;

namespace {

// A screen whose visible frame is the whole frame, as tests of the Part's numbers assume.
Screen wholeScreen(double x, double y, double width, double height) {
    return {{x, y, width, height}, {x, y, width, height}};
}

// A 1440 × 900 screen with a 25-point bar along its top.
Screen laptop() { return {{0, 0, 1440, 900}, {0, 0, 1440, 875}}; }

// Without lastHeight the panel asks for its default of 360 points.
struct AnchoredCase {
    const char* name;
    std::vector<Screen> screens;
    BottomLeftRect selection;
    std::optional<double> lastHeight;
    // Expected; none means the panel opens unanchored.
    std::optional<AnchoredPlacement> expected;
};

// The arguments fill AnchoredPlacement in field order; attachY is the panel edge facing the
// selection, which stays fixed while the opposite edge moves.
AnchoredPlacement placement(Screen screen, GrowthEdge edge, double maximumHeight, double attachY, double centerX) {
    return {screen, edge, maximumHeight, attachY, centerX};
}

} // namespace

TEST(PanelPlacement, AnchorsBesideTheSelectionByTheOrderOfPreferences) {
    const Screen tall = wholeScreen(0, 0, 1440, 1000);
    const Screen left = wholeScreen(0, 0, 1440, 900);
    // Reaches 300 points lower than the left screen and has a 20-point bar on top, so its visible
    // height of 1180 gives a cap of 944.
    const Screen right = {{1440, -300, 1920, 1200}, {1440, -300, 1920, 1180}};
    // The room on a side is the free space minus an 8-point gap to the selection and an 8-point
    // screen margin: 700 free points give 684. The maximum height is the smaller of that room and
    // 80 percent of the visible height, so a selection at y = 960 has 944 points below but is
    // capped at 800. The attach edge lies 8 points off the selection, for example 700 - 8 = 692.
    const std::vector<AnchoredCase> cases = {
        // 150 points free below, 700 above: the needed 360 fits only above, capped by the room there.
        {"near the bottom opens above", {tall}, {600, 150, 200, 150}, std::nullopt,
         placement(tall, GrowthEdge::bottom, 684, 308, 700)},
        {"room below opens below", {tall}, {600, 700, 200, 20}, std::nullopt,
         placement(tall, GrowthEdge::top, 684, 692, 700)},
        {"near the top opens below", {tall}, {600, 960, 200, 20}, std::nullopt,
         placement(tall, GrowthEdge::top, 800, 952, 700)},
        // 300 free on either side with 360 needed: the roomier side, below on a tie.
        {"equal room, neither fits: below", {tall}, {600, 300, 200, 400}, std::nullopt,
         placement(tall, GrowthEdge::top, 284, 292, 700)},
        {"more room above, neither fits: above", {tall}, {600, 290, 200, 400}, std::nullopt,
         placement(tall, GrowthEdge::bottom, 294, 698, 700)},
        {"200 free on both sides: unanchored", {tall}, {600, 200, 200, 600}, std::nullopt, std::nullopt},
        // A remembered height of 150 asks for 240, which fits below.
        {"small remembered height asks for the minimum", {tall}, {600, 270, 200, 20}, 150.0,
         placement(tall, GrowthEdge::top, 254, 262, 700)},
        {"remembered height larger than the room below", {tall}, {600, 400, 200, 20}, 500.0,
         placement(tall, GrowthEdge::bottom, 564, 428, 700)},
        {"selection at the left edge centres on its visible part", {tall}, {-100, 500, 200, 20}, std::nullopt,
         placement(tall, GrowthEdge::top, 484, 492, 50)},
        {"zero-height selection: unanchored", {tall}, {600, 500, 200, 0}, std::nullopt, std::nullopt},
        {"selection off every screen: unanchored", {tall}, {3000, 500, 200, 20}, std::nullopt, std::nullopt},
        {"selection in the menu bar: unanchored", {laptop()}, {600, 880, 200, 15}, std::nullopt, std::nullopt},
        // Two screens of different heights: the larger overlap decides, and its own frame caps.
        {"larger overlap wins", {left, right}, {1400, 500, 100, 20}, std::nullopt,
         placement(right, GrowthEdge::top, 784, 492, 1470)},
        {"equal overlap: earlier screen", {left, right}, {1420, 500, 40, 20}, std::nullopt,
         placement(left, GrowthEdge::top, 484, 492, 1430)},
        {"taller second screen gives a larger cap", {left, right}, {2000, 800, 100, 20}, std::nullopt,
         placement(right, GrowthEdge::top, 944, 792, 2050)},
        {"no screen: the stand-in screen", {}, {600, 700, 200, 20}, std::nullopt,
         placement(wholeScreen(0, 0, 1440, 900), GrowthEdge::top, 684, 692, 700)},
    };
    for (const AnchoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AnchoredPlacement> result =
            anchoredPlacement(c.selection, {c.screens, {700, 450}}, {c.lastHeight, std::nullopt});
        // A mismatch has to stop the test here, because the comparisons below read both optionals.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->screen.frame, c.expected->screen.frame);
        EXPECT_EQ(result->growthEdge, c.expected->growthEdge);
        EXPECT_EQ(result->maximumHeight, c.expected->maximumHeight);
        EXPECT_EQ(result->attachY, c.expected->attachY);
        EXPECT_EQ(result->centerX, c.expected->centerX);
    }
}

TEST(PanelPlacement, NeededHeightFollowsTheRememberedHeightWithinItsBounds) {
    struct Case {
        const char* name;
        std::optional<double> lastHeight;
        double cap;
        double expected;
    };
    // The remembered height, or 360 without one, is raised to at least 240 and then limited by the
    // cap, which wins over the default: 300 under a cap of 300. A 900-point visible frame caps at
    // 0.8 × 900 = 720. Not-a-number needs its own check, since its comparisons are false and a
    // plain clamp would let it through.
    const Case cases[] = {
        {"nothing remembered", std::nullopt, 800, 360},
        {"nothing remembered, small cap", std::nullopt, 300, 300},
        {"remembered 150 asks for 240", 150.0, 800, 240},
        {"remembered 500", 500.0, 800, 500},
        {"remembered 1000 on a 900-point visible frame", 1000.0, heightCap({0, 0, 1440, 900}), 720},
        {"not a number counts as missing", std::numeric_limits<double>::quiet_NaN(), 800, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(neededHeight(c.lastHeight, c.cap), c.expected);
    }
}

TEST(PanelPlacement, AnchoredOriginKeepsTheMarginsAndTheFixedEdge) {
    const Screen screen = wholeScreen(0, 0, 1440, 1000);
    struct Case {
        const char* name;
        AnchoredPlacement placement;
        double width;
        double height;
        BottomLeftPoint expected;
    };
    // With the top edge fixed, y is attachY minus the height, 692 - 300 = 392; with the bottom
    // edge fixed it is attachY itself. The x is the centre minus half the width, 700 - 220 = 480,
    // held between 8 and 1440 - 8 - 440 = 992. A 1500-point panel would need x = -68 to keep the
    // right margin, so the left margin has the last word.
    const Case cases[] = {
        {"hangs below, centred", placement(screen, GrowthEdge::top, 600, 692, 700), 440, 300, {480, 392}},
        {"stands above", placement(screen, GrowthEdge::bottom, 600, 308, 700), 440, 300, {480, 308}},
        {"pushed in from the right edge", placement(screen, GrowthEdge::top, 600, 692, 1430), 440, 300, {992, 392}},
        {"pushed in from the left edge", placement(screen, GrowthEdge::top, 600, 692, 10), 440, 300, {8, 392}},
        {"wider than the screen: left margin wins", placement(screen, GrowthEdge::top, 600, 692, 700), 1500, 300,
         {8, 392}},
        {"taller than the room: bottom margin wins", placement(screen, GrowthEdge::top, 600, 200, 700), 440, 300,
         {480, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anchoredOrigin(c.placement, c.width, c.height), c.expected);
    }
}

TEST(PanelPlacement, UnanchoredOriginUsesTheRememberedCornerWhileEnoughOfItShows) {
    const Screen left = laptop();
    const Screen right = wholeScreen(1440, 0, 1920, 1080);
    struct Case {
        const char* name;
        std::vector<Screen> screens;
        std::optional<BottomLeftPoint> topLeft;
        BottomLeftPoint mouse;
        BottomLeftPoint expected;
    };
    // The memory holds a top-left corner while the result is a bottom-left origin, so {100, 800}
    // with a height of 300 becomes y = 500. Limits come from the visible frame: under the bar y is
    // at most 875 - 8 - 300 = 567. Without a usable corner the panel is centred horizontally with
    // a fifth of the visible height left above it: 875 - 175 - 300 = 400 on the laptop, and 1080 -
    // 216 - 300 = 564 on the second screen.
    const Case cases[] = {
        {"remembered corner as it stands", {left}, BottomLeftPoint{100, 800}, {700, 450}, {100, 500}},
        // 140 × 300 points would remain visible: the screen is the remembered one, and the whole
        // panel moves onto it.
        {"remembered corner partly off screen", {left}, BottomLeftPoint{1300, 800}, {700, 450}, {992, 500}},
        {"remembered corner above the bar", {left}, BottomLeftPoint{100, 1000}, {700, 450}, {100, 567}},
        {"remembered corner on the second screen", {left, right}, BottomLeftPoint{2000, 700}, {10, 10}, {2000, 400}},
        // Only 40 points would show: centred near the top of the screen under the pointer instead.
        {"remembered corner too far out", {left}, BottomLeftPoint{1400, 800}, {700, 450}, {500, 400}},
        {"detached screen's corner", {left}, BottomLeftPoint{3000, 700}, {700, 450}, {500, 400}},
        {"nothing remembered: screen under the pointer", {left, right}, std::nullopt, {2000, 500}, {2180, 564}},
        {"nothing remembered: pointer off every screen", {left, right}, std::nullopt, {-50, -50}, {500, 400}},
        {"no screen at all", {}, std::nullopt, {0, 0}, {500, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preferredOrigin(440, 300, {c.screens, c.mouse}, {std::nullopt, c.topLeft}), c.expected);
    }
}

TEST(PanelPlacement, UnanchoredOriginKeepsTheMarginsOnASmallScreen) {
    const Screen small = wholeScreen(0, 0, 400, 300);
    // Neither direction fits: centring gives x = -20 and the gap above gives y = -50. The left and
    // bottom margins are kept, and the panel overruns the right and top ones.
    EXPECT_EQ(preferredOrigin(440, 290, {{small}, {10, 10}}, {}), (BottomLeftPoint{8, 8}));
}

TEST(PanelPlacement, PreferredScreenByRememberedCornerThenPointerThenPrimary) {
    const Screen left = laptop();
    const Screen right = wholeScreen(1440, 0, 1920, 1080);
    const Desktop desktop{{left, right}, {2000, 500}};
    EXPECT_EQ(preferredScreen(desktop, {std::nullopt, BottomLeftPoint{100, 800}}).frame, left.frame);
    // The corner lies in the bar, outside the visible frame: the pointer decides.
    EXPECT_EQ(preferredScreen(desktop, {std::nullopt, BottomLeftPoint{100, 890}}).frame, right.frame);
    // With no corner and the pointer off every screen the first screen in the list is taken, so
    // the order of the screens matters.
    EXPECT_EQ(preferredScreen({{left, right}, {-5, -5}}, {}).frame, left.frame);
    EXPECT_EQ(preferredScreen({{}, {0, 0}}, {}).frame, kFallbackScreenFrame);
}

TEST(PanelPlacement, TargetFrameForAContentHeight) {
    const BottomLeftRect visible{0, 0, 1440, 1000};
    struct Case {
        const char* name;
        double content;
        BottomLeftRect current;
        GrowthEdge edge;
        double cap;
        BottomLeftRect expected;
    };
    // The content height is rounded up to whole points and held between 120 and the cap before the
    // fixed edge is applied: 95.2 becomes 120, and the top edge at 700 gives y = 580. After that
    // the frame is moved to keep the margins. At 990 points the bottom margin would put the top at
    // 998, past 992, so the frame drops to y = 2. This is the reverse of preferredOrigin, which
    // keeps the bottom margin when both cannot hold.
    const Case cases[] = {
        {"below the minimum", 95.2, {100, 500, 440, 200}, GrowthEdge::top, 600, {100, 580, 440, 120}},
        {"rounded up", 130.2, {100, 500, 440, 200}, GrowthEdge::top, 600, {100, 569, 440, 131}},
        {"above the cap", 900, {100, 100, 440, 200}, GrowthEdge::top, 600, {100, 8, 440, 600}},
        {"bottom edge stays", 300, {100, 500, 440, 200}, GrowthEdge::bottom, 600, {100, 500, 440, 300}},
        // Growing down past the bottom margin moves the top edge up instead.
        {"top edge gives way at the bottom margin", 400, {100, 100, 440, 200}, GrowthEdge::top, 900,
         {100, 8, 440, 400}},
        {"growing up past the top margin", 400, {100, 700, 440, 200}, GrowthEdge::bottom, 900, {100, 592, 440, 400}},
        {"both margins: the top one wins", 990, {100, 100, 440, 200}, GrowthEdge::top, 2000, {100, 2, 440, 990}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(targetFrame(c.content, c.current, c.edge, c.cap, visible), c.expected);
    }
}

TEST(PanelPlacement, WidthStaysWithinTheVisibleFrame) {
    EXPECT_EQ(panelWidth(440, {0, 0, 1440, 900}), 440);
    EXPECT_EQ(panelWidth(840, {0, 0, 1440, 900}), 840);
    // The limit is the visible width less a margin on each side, 800 - 16 = 784.
    EXPECT_EQ(panelWidth(840, {0, 0, 800, 600}), 784);
    // Narrower than the normal width: the panel still keeps its margins.
    EXPECT_EQ(panelWidth(440, {0, 0, 400, 600}), 384);
}

// The centre is passed in rather than read from the frame, because a frame pushed in at a margin
// has lost it. Around 1210 the wide panel stops at x = 592, whose own centre is 1012; narrowing
// around that would give 792 instead of returning to 990.
TEST(PanelPlacement, WidthFrameKeepsTheCentreWithinTheMargins) {
    const BottomLeftRect visible{0, 0, 1440, 900};
    EXPECT_EQ(widthFrame(840, 720, {500, 300, 440, 200}, visible), (BottomLeftRect{300, 300, 840, 200}));
    EXPECT_EQ(widthFrame(440, 720, {300, 300, 840, 200}, visible), (BottomLeftRect{500, 300, 440, 200}));
    EXPECT_EQ(widthFrame(840, 1210, {990, 300, 440, 200}, visible), (BottomLeftRect{592, 300, 840, 200}));
    EXPECT_EQ(widthFrame(840, 230, {10, 300, 440, 200}, visible), (BottomLeftRect{8, 300, 840, 200}));
    // Back to narrow beside a selection near the right edge, not around the wide panel's centre.
    EXPECT_EQ(widthFrame(440, 1210, {592, 300, 840, 200}, visible), (BottomLeftRect{990, 300, 440, 200}));
}

TEST(PanelPlacement, VisibleFrameOfThePanelsScreen) {
    const Screen left = laptop();
    const Screen right = {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}};
    // The panel covers 140 points of the left screen's width and 300 of the right one's, so the
    // right screen is chosen; 200 points further left the shares are 340 and 100. A panel touching
    // no screen gets the first one.
    EXPECT_EQ(visibleFrameFor({1300, 300, 440, 200}, {left, right}), right.visibleFrame);
    EXPECT_EQ(visibleFrameFor({1100, 300, 440, 200}, {left, right}), left.visibleFrame);
    EXPECT_EQ(visibleFrameFor({5000, 300, 440, 200}, {left, right}), left.visibleFrame);
    EXPECT_EQ(visibleFrameFor({0, 0, 440, 200}, {}), kFallbackScreenFrame);
}

namespace {

// Screens side by side or stacked, touching but never overlapping, each with bars of its own.
std::vector<Screen> randomDesktop(std::mt19937& random) {
    // Captures the generator by reference, so successive draws advance one sequence; a copy would
    // repeat the same numbers.
    const auto between = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    std::vector<Screen> screens;
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    BottomLeftRect next{0, 0, std::round(between(800, 3000)), std::round(between(600, 2000))};
    for (int i = 0; i < count; ++i) {
        const BottomLeftRect& frame = next;
        const double top = std::round(between(0, 40));
        const double bottom = std::round(between(0, 60));
        const double left = std::round(between(0, 50));
        // Bars of random thickness at the top, bottom and left. Even the smallest later screen,
        // 600 by 600, keeps at least 550 by 500 visible points: too narrow for the 840-point
        // panel, but with room for the 440-point one.
        screens.push_back({frame, {frame.x + left, frame.y + bottom, frame.width - left, frame.height - top - bottom}});
        // A copy is needed because frame refers to next, which is overwritten below.
        const BottomLeftRect last = frame;
        const double width = std::round(between(600, 2600));
        const double height = std::round(between(600, 2200));
        // The offset along the shared edge runs from -height + 100 to last.height - 100 (widths
        // likewise), so neighbours touch along at least 100 points.
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0: // right
            next = {last.maxX(), last.y + std::round(between(-height + 100, last.height - 100)), width, height};
            break;
        case 1: // left
            next = {last.x - width, last.y + std::round(between(-height + 100, last.height - 100)), width, height};
            break;
        case 2: // above
            next = {last.x + std::round(between(-width + 100, last.width - 100)), last.maxY(), width, height};
            break;
        default: // below
            next = {last.x + std::round(between(-width + 100, last.width - 100)), last.y - height, width, height};
            break;
        }
        // The candidate touches the last screen but may run into an earlier one; the desktop then
        // ends with fewer screens than drawn. A mere shared edge must not count as an
        // intersection, or no desktop would get a second screen. One screen has been added before
        // this check, so the result is never empty.
        for (const Screen& screen : screens) {
            if (screen.frame.intersects(next))
                return screens;
        }
    }
    return screens;
}

::testing::AssertionResult within(const BottomLeftRect& frame, const BottomLeftRect& visible) {
    // Centres and heights are fractional here, so a frame resting exactly on a margin may miss it
    // by a rounding error.
    constexpr double kSlack = 1e-6;
    if (frame.x >= visible.x + kPanelMargin - kSlack && frame.maxX() <= visible.maxX() - kPanelMargin + kSlack &&
        frame.y >= visible.y + kPanelMargin - kSlack && frame.maxY() <= visible.maxY() - kPanelMargin + kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << vontel::platform::describe(frame).toStdString() << " outside "
                                         << vontel::platform::describe(visible).toStdString();
}

} // namespace

// Whatever the selection, the remembered place and height, the width toggles and the heights the
// content reports, the panel stays within the visible frame of the screen it opened on.
TEST(PanelPlacement, ThePanelStaysWithinTheScreenItOpenedOn) {
    // A fixed seed repeats the same runs with the same standard library, so the run number in a
    // failure message is enough to find the case again. Adding or reordering draws changes the
    // runs after it.
    std::mt19937 random(4242);
    const auto between = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    for (int run = 0; run < 3000; ++run) {
        const std::vector<Screen> screens = randomDesktop(random);
        BottomLeftRect bounds = screens.front().frame;
        for (const Screen& screen : screens)
            bounds = bounds.united(screen.frame);
        // Points fall up to 300 beyond the desktop's bounding box, and may also hit gaps between
        // screens, which covers corners and pointers that lie on no screen.
        const auto somewhere = [&] {
            return BottomLeftPoint{between(bounds.x - 300, bounds.maxX() + 300), between(bounds.y - 300, bounds.maxY() + 300)};
        };
        const Desktop desktop{screens, somewhere()};
        // Height and corner are remembered independently, so a run may have either, both or
        // neither. Heights from 0 to 1500 go below the minimum of 240 and above the cap.
        RememberedPanel memory;
        if (chance(0.5))
            memory.lastHeight = between(0, 1500);
        if (chance(0.5))
            memory.topLeft = somewhere();
        std::optional<BottomLeftRect> selection;
        if (chance(0.7)) {
            const BottomLeftPoint corner = somewhere();
            selection = BottomLeftRect{corner.x, corner.y, between(0, 600), between(0, 100)};
        }
        SCOPED_TRACE(::testing::Message() << "run " << run);

        const PanelOpening opening = panelOpening(selection, desktop, memory);
        // Fixed for the whole run, while the steps look the visible frame up again from the
        // panel's current position. The checks would therefore also catch a lookup that drifts to
        // a neighbouring screen.
        const BottomLeftRect visible = opening.screen.visibleFrame;
        const double narrow = 440;
        const double wide = 840;
        bool isWide = chance(0.3);
        // The wanted width goes in unlimited, unlike in the toggle below, so openingFrame has to
        // fit 840 points into a narrow screen by itself.
        BottomLeftRect frame = openingFrame(opening, isWide ? wide : narrow, between(100, 1500), desktop, memory);
        ASSERT_TRUE(within(frame, visible)) << "opened";
        // Taken once and kept for the later toggles, so that widening against a margin and
        // narrowing again does not shift the panel sideways.
        const double centerX = opening.anchored ? opening.anchored->centerX : frame.x + frame.width / 2;
        for (int step = 0; step < 6; ++step) {
            if (chance(0.3)) {
                isWide = !isWide;
                frame = widthFrame(panelWidth(isWide ? wide : narrow, visible), centerX, frame,
                                   visibleFrameFor(frame, screens));
                ASSERT_TRUE(within(frame, visible)) << "after the width toggle of step " << step;
            } else {
                // The edge and cap chosen at opening apply to later heights too; requests from 0
                // to 2000 fall on both sides of the limits.
                frame = targetFrame(between(0, 2000), frame, opening.growthEdge, opening.maximumHeight,
                                    visibleFrameFor(frame, screens));
                ASSERT_TRUE(within(frame, visible)) << "after the height of step " << step;
            }
        }
    }
}

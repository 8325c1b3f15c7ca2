#pragma once

#include "platform/ScreenInfo.h"

#include <optional>
#include <vector>

// Where the floating panel goes and how tall it may be: pure functions in the bottom-left, y-up
// convention of the screens, so that the cases of the panel's behaviour are test vectors as they
// stand. The window converts their results to Qt's top-left coordinates where it moves itself.
namespace vontel::panel {

using platform::BottomLeftPoint;
using platform::BottomLeftRect;
using platform::Screen;

// Between the panel and the selection, and between the panel and the visible frame's edges.
constexpr double kPanelMargin = 8;
constexpr double kMinimumPanelHeight = 120;
// A remembered height never asks for less than this, and a side with less room never takes the panel.
constexpr double kMinimumAnchoredHeight = 240;
constexpr double kDefaultNeededHeight = 360;
constexpr double kMaximumHeightShare = 0.8;
// Unanchored panels start with their top this share of the visible height below its top.
constexpr double kUnanchoredTopShare = 0.2;
// How much of a remembered position must stay visible for it to be used as it stands.
constexpr double kMinimumVisibleWidth = 80;
constexpr double kMinimumVisibleHeight = 40;
// Stands in for a screen when the platform reports none.
constexpr BottomLeftRect kFallbackScreenFrame{0, 0, 1440, 900};

// The edge of the panel that stays put when its height changes: top when it hangs below the
// selection (and for panels without one), bottom when it stands above it.
enum class GrowthEdge { top, bottom };

struct AnchoredPlacement {
    Screen screen;
    GrowthEdge growthEdge = GrowthEdge::top;
    double maximumHeight = 0;
    double attachY = 0; // the fixed edge: the panel's top for top, its bottom for bottom
    double centerX = 0;
};

// What the settings remember about earlier panels; missing when unset or not a number.
struct RememberedPanel {
    std::optional<double> lastHeight;
    std::optional<BottomLeftPoint> topLeft;
};

// What the desktop looks like at the moment of placing; screens in the platform's order, primary first.
struct Desktop {
    std::vector<Screen> screens;
    BottomLeftPoint mouse;
};

BottomLeftRect intersection(const BottomLeftRect& a, const BottomLeftRect& b);

// The screen under the remembered corner, else under the pointer, else the primary one; a stand-in
// when there is no screen at all.
Screen preferredScreen(const Desktop& desktop, const RememberedPanel& remembered);

double heightCap(const BottomLeftRect& visibleFrame);
double neededHeight(std::optional<double> lastHeight, double cap);

// Beside the selection, below when the needed height fits there, else above, else on the roomier
// side if it offers at least the minimum; none when the panel must open unanchored instead.
std::optional<AnchoredPlacement> anchoredPlacement(const BottomLeftRect& selection, const Desktop& desktop,
                                                   const RememberedPanel& remembered);

BottomLeftPoint anchoredOrigin(const AnchoredPlacement& placement, double width, double height);

// The remembered corner when enough of the panel stays visible there on the preferred screen,
// moved just far enough to bring the whole panel within its visible frame; else centred near the
// top of that screen.
BottomLeftPoint preferredOrigin(double width, double height, const Desktop& desktop, const RememberedPanel& remembered);

// Where a panel opens: the placement beside the selection, or the screen an unanchored panel
// takes; with the edge that stays put, the height cap and the horizontal centre it keeps.
struct PanelOpening {
    Screen screen;
    GrowthEdge growthEdge = GrowthEdge::top;
    double maximumHeight = 0;
    std::optional<AnchoredPlacement> anchored;
};

PanelOpening panelOpening(const std::optional<BottomLeftRect>& selection, const Desktop& desktop,
                          const RememberedPanel& remembered);

// The first frame of a panel wanting this width, its content this tall.
BottomLeftRect openingFrame(const PanelOpening& opening, double wantedWidth, double contentHeight,
                            const Desktop& desktop, const RememberedPanel& remembered);

// The frame moved just far enough to lie within the visible frame's margins; where it is larger,
// the left and the top margins win.
BottomLeftRect keptWithin(const BottomLeftRect& frame, const BottomLeftRect& visibleFrame);

// The width the panel gets: the wanted one, but never wider than the visible frame less its margins.
double panelWidth(double wanted, const BottomLeftRect& visibleFrame);

// The visible frame of the screen that holds most of the frame, else of the primary screen.
BottomLeftRect visibleFrameFor(const BottomLeftRect& frame, const std::vector<Screen>& screens);

// The frame for a reported content height: the fixed edge stays, the height is capped, and the
// panel keeps its margins (the top and left ones winning when both apply).
BottomLeftRect targetFrame(double contentHeight, const BottomLeftRect& current, GrowthEdge growthEdge,
                           double maximumPanelHeight, const BottomLeftRect& visibleFrame);

// The frame for a new width around the given centre (the selection's, or the panel's own), kept
// inside the visible frame's margins.
BottomLeftRect widthFrame(double width, double centerX, const BottomLeftRect& current, const BottomLeftRect& visibleFrame);

} // namespace vontel::panel

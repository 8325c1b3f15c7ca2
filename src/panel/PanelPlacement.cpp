/*
 * Computes panel frames from the arguments alone, with y growing upwards, so that maxY is a top
 * edge and an origin is a bottom-left corner. Opening takes two steps: panelOpening picks the
 * screen, the fixed edge and the height cap, then openingFrame turns them into a rectangle and
 * should get the same desktop and remembered values. Later changes start from the current frame
 * instead: targetFrame for heights, widthFrame for widths. Both finish in keptWithin, which holds
 * the margins.
 */
#include "PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace vontel::panel {

namespace {

double area(const BottomLeftRect& rect) { return rect.width * rect.height; }

bool isEmpty(const BottomLeftRect& rect) { return rect.width <= 0 || rect.height <= 0; }

// Clamps a coordinate between the near margin and the far one; the near margin wins when the
// panel is larger than the frame.
double clampToMargins(double value, double size, double minEdge, double maxEdge) {
    // From 0 to 1440, a panel 400 wide at 1200 moves to 1440 - 400 - 8 = 1032. One 1500 wide gets
    // -68 here, and the next line lifts it to 8.
    value = std::min(value, maxEdge - size - kPanelMargin);
    return std::max(value, minEdge + kPanelMargin);
}

Screen fallbackScreen() { return {kFallbackScreenFrame, kFallbackScreenFrame}; }

} // namespace

BottomLeftRect intersection(const BottomLeftRect& a, const BottomLeftRect& b) {
    const double x = std::max(a.x, b.x);
    const double y = std::max(a.y, b.y);
    const double maxX = std::min(a.maxX(), b.maxX());
    const double maxY = std::min(a.maxY(), b.maxY());
    // Rectangles that merely touch along an edge count as not overlapping.
    if (maxX <= x || maxY <= y)
        return {};
    return {x, y, maxX - x, maxY - y};
}

Screen preferredScreen(const Desktop& desktop, const RememberedPanel& remembered) {
    // The remembered corner has to lie in the usable part of a screen, whereas the pointer below
    // may be anywhere on it, including areas the system reserves.
    if (remembered.topLeft) {
        for (const Screen& screen : desktop.screens) {
            if (screen.visibleFrame.contains(*remembered.topLeft))
                return screen;
        }
    }
    for (const Screen& screen : desktop.screens) {
        if (screen.frame.contains(desktop.mouse))
            return screen;
    }
    return desktop.screens.empty() ? fallbackScreen() : desktop.screens.front();
}

double heightCap(const BottomLeftRect& visibleFrame) {
    // Rounded down to whole units: a visible height of 901 gives 720.8 and so 720.
    return std::floor(kMaximumHeightShare * visibleFrame.height);
}

double neededHeight(std::optional<double> lastHeight, double cap) {
    // A NaN or infinite height falls through to the default. The cap is applied last and beats the
    // minimum: with a cap of 200, a remembered 300 asks for 200.
    if (lastHeight && std::isfinite(*lastHeight))
        return std::min(std::max(*lastHeight, kMinimumAnchoredHeight), cap);
    return std::min(kDefaultNeededHeight, cap);
}

std::optional<AnchoredPlacement> anchoredPlacement(const BottomLeftRect& selection, const Desktop& desktop,
                                                   const RememberedPanel& remembered) {
    Screen screen;
    if (desktop.screens.empty()) {
        screen = preferredScreen(desktop, remembered);
    } else {
        // The first screen is the starting point and only a strictly larger overlap replaces it,
        // so it also stands when the selection touches no screen.
        screen = desktop.screens.front();
        double bestArea = area(intersection(selection, screen.frame));
        for (const Screen& candidate : desktop.screens) {
            const double overlap = area(intersection(selection, candidate.frame));
            if (overlap > bestArea) {
                bestArea = overlap;
                screen = candidate;
            }
        }
    }

    const BottomLeftRect& visible = screen.visibleFrame;
    // Only the visible part of the selection counts from here on; a selection wholly outside the
    // visible frame gets no anchored placement.
    const BottomLeftRect inside = intersection(selection, visible);
    if (isEmpty(inside))
        return std::nullopt;

    const double cap = heightCap(visible);
    // Each side loses two margins, one next to the selection and one at the screen's edge. With a
    // visible frame from 0 to 900 and a selection from 300 to 320, there is 292 - 8 = 284 below
    // and 892 - 328 = 564 above.
    const double spaceBelow = (inside.y - kPanelMargin) - (visible.y + kPanelMargin);
    const double spaceAbove = (visible.maxY() - kPanelMargin) - (inside.maxY() + kPanelMargin);
    const double needed = neededHeight(remembered.lastHeight, cap);

    bool below;
    // With those numbers the default need of 360 fails below and fits above. A need of 600 fits
    // neither side, but 564 reaches the minimum of 240, so the roomier side above is taken and the
    // panel is capped at 564.
    if (needed <= spaceBelow)
        below = true;
    else if (needed <= spaceAbove)
        below = false;
    else if (std::max(spaceBelow, spaceAbove) < kMinimumAnchoredHeight)
        return std::nullopt;
    else
        below = spaceBelow >= spaceAbove;

    AnchoredPlacement placement;
    placement.screen = screen;
    // The centre of the visible part, so a selection running off the screen does not pull the
    // panel after it.
    placement.centerX = inside.x + inside.width / 2;
    if (below) {
        placement.growthEdge = GrowthEdge::top;
        placement.attachY = inside.y - kPanelMargin;
        placement.maximumHeight = std::min(std::floor(spaceBelow), cap);
    } else {
        placement.growthEdge = GrowthEdge::bottom;
        placement.attachY = inside.maxY() + kPanelMargin;
        placement.maximumHeight = std::min(std::floor(spaceAbove), cap);
    }
    return placement;
}

BottomLeftPoint anchoredOrigin(const AnchoredPlacement& placement, double width, double height) {
    const BottomLeftRect& visible = placement.screen.visibleFrame;
    const double x = clampToMargins(placement.centerX - width / 2, width, visible.x, visible.maxX());
    // attachY is the panel's bottom when it stands above the selection and can serve as the
    // origin; below the selection it is the top, so the height comes off.
    const double y = placement.growthEdge == GrowthEdge::bottom ? placement.attachY : placement.attachY - height;
    return {x, clampToMargins(y, height, visible.y, visible.maxY())};
}

BottomLeftPoint preferredOrigin(double width, double height, const Desktop& desktop, const RememberedPanel& remembered) {
    // Only on the screen the panel opens on, whose height caps it.
    const BottomLeftRect visible = preferredScreen(desktop, remembered).visibleFrame;
    if (remembered.topLeft) {
        // The settings hold the top-left corner, so the bottom follows from the present height and
        // the top stays where it was.
        const BottomLeftRect candidate{remembered.topLeft->x, remembered.topLeft->y - height, width, height};
        const BottomLeftRect visiblePart = intersection(visible, candidate);
        if (visiblePart.width >= kMinimumVisibleWidth && visiblePart.height >= kMinimumVisibleHeight) {
            const BottomLeftRect kept = keptWithin(candidate, visible);
            return {kept.x, kept.y};
        }
    }
    const double x = clampToMargins(visible.x + visible.width / 2 - width / 2, width, visible.x, visible.maxX());
    // For a visible frame from 0 to 900 and a height of 300, the origin is 900 - 180 - 300 = 420,
    // which puts the top at 720.
    const double y = visible.maxY() - kUnanchoredTopShare * visible.height - height;
    return {x, clampToMargins(y, height, visible.y, visible.maxY())};
}

PanelOpening panelOpening(const std::optional<BottomLeftRect>& selection, const Desktop& desktop,
                          const RememberedPanel& remembered) {
    PanelOpening opening;
    if (selection)
        opening.anchored = anchoredPlacement(*selection, desktop, remembered);
    if (opening.anchored) {
        opening.screen = opening.anchored->screen;
        opening.growthEdge = opening.anchored->growthEdge;
        opening.maximumHeight = opening.anchored->maximumHeight;
    } else {
        // Reached without a selection and also when no side had room for the panel; the growth
        // edge then keeps its default, top.
        opening.screen = preferredScreen(desktop, remembered);
        opening.maximumHeight = heightCap(opening.screen.visibleFrame);
    }
    return opening;
}

BottomLeftRect openingFrame(const PanelOpening& opening, double wantedWidth, double contentHeight,
                            const Desktop& desktop, const RememberedPanel& remembered) {
    const double width = panelWidth(wantedWidth, opening.screen.visibleFrame);
    // Rounding up keeps a fractional content height from being cut off: 250.3 becomes 251. The cap
    // comes last, so it wins over the minimum of 120 on a side with little room.
    const double height = std::min(std::max(std::ceil(contentHeight), kMinimumPanelHeight), opening.maximumHeight);
    const BottomLeftPoint origin = opening.anchored ? anchoredOrigin(*opening.anchored, width, height)
                                                    : preferredOrigin(width, height, desktop, remembered);
    return {origin.x, origin.y, width, height};
}

BottomLeftRect keptWithin(const BottomLeftRect& frame, const BottomLeftRect& visibleFrame) {
    // The top margin wins: clamped from the bottom first, then from the top.
    double y = std::max(frame.y, visibleFrame.y + kPanelMargin);
    // clampToMargins would favour the lower edge, because y grows upwards. Here a height of 950 in
    // a frame from 0 to 900 first gets y = 8, then 892 - 950 = -58, so the top stays at 892 and
    // the excess hangs out below.
    y = std::min(y, visibleFrame.maxY() - kPanelMargin - frame.height);
    return {clampToMargins(frame.x, frame.width, visibleFrame.x, visibleFrame.maxX()), y, frame.width, frame.height};
}

double panelWidth(double wanted, const BottomLeftRect& visibleFrame) {
    // A visible width of 1440 allows 1424; a frame narrower than both margins gives 0 instead of a
    // negative width.
    return std::min(wanted, std::max(visibleFrame.width - 2 * kPanelMargin, 0.0));
}

BottomLeftRect visibleFrameFor(const BottomLeftRect& frame, const std::vector<Screen>& screens) {
    const Screen* best = nullptr;
    double bestArea = 0;
    for (const Screen& screen : screens) {
        const double overlap = area(intersection(frame, screen.frame));
        // Strictly larger, so on equal overlap the earlier screen stays, and best remains null
        // when the frame lies on no screen.
        if (overlap > bestArea) {
            bestArea = overlap;
            best = &screen;
        }
    }
    if (best)
        return best->visibleFrame;
    return screens.empty() ? kFallbackScreenFrame : screens.front().visibleFrame;
}

BottomLeftRect targetFrame(double contentHeight, const BottomLeftRect& current, GrowthEdge growthEdge,
                           double maximumPanelHeight, const BottomLeftRect& visibleFrame) {
    const double height = std::min(std::max(std::ceil(contentHeight), kMinimumPanelHeight), maximumPanelHeight);
    // A frame from 400 to 700 growing to a height of 350 gets y = 350 when its top is fixed; with
    // a fixed bottom it keeps y = 400.
    const double y = growthEdge == GrowthEdge::top ? current.maxY() - height : current.y;
    // The margins outrank the fixed edge: a panel that would grow past one is shifted, and the
    // edge moves with it.
    return keptWithin({current.x, y, current.width, height}, visibleFrame);
}

BottomLeftRect widthFrame(double width, double centerX, const BottomLeftRect& current,
                          const BottomLeftRect& visibleFrame) {
    // The width is taken as given, so a caller limits it with panelWidth beforehand; keptWithin
    // moves a frame but never shrinks it.
    return keptWithin({centerX - width / 2, current.y, width, current.height}, visibleFrame);
}

} // namespace vontel::panel

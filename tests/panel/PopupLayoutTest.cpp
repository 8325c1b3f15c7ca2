/*
 * Checks the panel's height arithmetic as plain numbers, with no widget built: first the height
 * given to the result area, then the height of the whole content, which adds the fixed rows around
 * that area.
 */
#include "panel/content/PopupLayout.h"

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::panel;

namespace {

struct AreaCase {
    const char* name;
    ToolPanelMode mode;
    double contentHeight;
    double maximumPanelHeight;
    bool followUp;
    double expected;
};

TEST(PopupLayoutTest, TheResultAreaGrowsWithItsContentBetweenTheMinimumAndTheCap) {
    // The cap is the panel's maximum less 221 for the other rows, and less 45 more with the
    // follow-up row: 700.7 - 221 = 479.7 floors to 479, while 300 - 221 - 45 = 34 gives way to
    // translation's minimum of 112.
    const std::vector<AreaCase> cases = {
        {"grammar minimum", ToolPanelMode::grammar, 30, 800, false, 72},
        {"translation minimum", ToolPanelMode::translation, 30, 800, false, 112},
        {"content as measured", ToolPanelMode::grammar, 240, 800, true, 240},
        {"capped by the panel", ToolPanelMode::grammar, 1000, 800, false, 800 - 221},
        {"capped with the follow-up row", ToolPanelMode::translation, 1000, 800, true, 800 - 221 - 45},
        {"cap floored to whole points", ToolPanelMode::grammar, 1000, 700.7, false, 479},
        {"cap below the minimum keeps the minimum", ToolPanelMode::translation, 1000, 300, true, 112},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopupLayout::resultAreaHeight(c.mode, c.contentHeight, c.maximumPanelHeight, c.followUp), c.expected);
    }
}

TEST(PopupLayoutTest, TheContentHeightCountsTheRowsPresent) {
    // With the first flag false the 88 is left out and the rows come to 220; with it true they
    // come to 221 plus the area's height.
    EXPECT_EQ(PopupLayout::contentHeight(ToolPanelMode::grammar, false, 88, 800, false), 42 + 1 + 132 + 1 + 44);
    EXPECT_EQ(PopupLayout::contentHeight(ToolPanelMode::grammar, true, 100, 800, false), 221 + 100);
    EXPECT_EQ(PopupLayout::contentHeight(ToolPanelMode::grammar, true, 100, 800, true), 221 + 100 + 45);
    // Beyond the cap the panel keeps its maximum height.
    EXPECT_EQ(PopupLayout::contentHeight(ToolPanelMode::translation, true, 5000, 640, true), 640);
    // Where even the minimum does not fit, the content is taller than the panel and scrolls there.
    EXPECT_EQ(PopupLayout::contentHeight(ToolPanelMode::translation, true, 5000, 300, true), 221 + 112 + 45);
}

} // namespace

/*
 * Checks the conversion between top-left and bottom-left screen coordinates, the text form of
 * points and rectangles, and the edge rules of containment and intersection. Conversions take a
 * screen height, 1080 here, and are checked in both directions.
 */
#include "platform/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vontel::platform;

TEST(ScreenGeometry, ConvertsBetweenConventionsAtThePrimaryScreensTopEdge) {
    const TopLeftRect topStrip{10, 0, 300, 20};
    // The origin moves from the rectangle's top edge to its bottom edge, so its height counts:
    // 1080 - 0 - 20 = 1060. A point has no height, so its y of 0 becomes 1080.
    EXPECT_EQ(toBottomLeft(topStrip, 1080), (BottomLeftRect{10, 1060, 300, 20}));
    EXPECT_EQ(toTopLeft(toBottomLeft(topStrip, 1080), 1080), topStrip);
    EXPECT_EQ(toBottomLeft(TopLeftPoint{5, 0}, 1080), (BottomLeftPoint{5, 1080}));
    EXPECT_EQ(toTopLeft(BottomLeftPoint{5, 1080}, 1080), (TopLeftPoint{5, 0}));
}

TEST(ScreenGeometry, DescribesValuesWithADecimalPointEach) {
    struct Case {
        const char* name;
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {"whole numbers", describe(BottomLeftRect{100, 200, 300, 24}), "(100.0, 200.0, 300.0, 24.0)"},
        {"fractions and negatives", describe(BottomLeftRect{-1.5, 0.25, 2, 24}), "(-1.5, 0.25, 2.0, 24.0)"},
        {"point", describe(BottomLeftPoint{640, 1048}), "(640.0, 1048.0)"},
        {"large", describe(BottomLeftPoint{1e20, 0}), "(1e+20, 0.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected));
    }
}

TEST(ScreenGeometry, ContainmentAndIntersectionExcludeSharedEdges) {
    const BottomLeftRect r{0, 0, 100, 50};
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_TRUE(r.contains({99.5, 49.5}));
    EXPECT_FALSE(r.contains({100, 10}));
    EXPECT_FALSE(r.contains({10, 50}));
    // These overlap by one unit each way; the two below only touch, at x = 100 and y = 0.
    EXPECT_TRUE(r.intersects({99, 49, 10, 10}));
    EXPECT_FALSE(r.intersects({100, 0, 10, 10}));
    EXPECT_FALSE(r.intersects({0, -10, 10, 10}));
}

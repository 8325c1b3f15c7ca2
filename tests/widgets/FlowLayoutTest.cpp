#include "widgets/corrections/FlowLayout.h"

#include <gtest/gtest.h>

using namespace vontel::widgets;

namespace {

// A child of a fixed ideal size that, offered less than its width, takes the whole offer and
// grows taller as a wrapped text would.
FlowLayout::Measure child(qreal width, qreal height) {
    return [width, height](std::optional<qreal> offer) {
        if (!offer || *offer >= width)
            return QSizeF(width, height);
        return QSizeF(*offer, height * std::ceil(width / *offer));
    };
}

} // namespace

TEST(FlowLayoutTest, WithoutAWidthEverythingStaysOnOneRow) {
    const FlowLayout flow{2};
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, {}), QSizeF(0, 0));
    EXPECT_EQ(flow.sizeThatFits(std::nullopt, {child(30, 10), child(50, 16), child(20, 12)}), QSizeF(100, 16));
}

TEST(FlowLayoutTest, WrapsIntoRowsCentredAndSpacedWithoutGapsBetweenChildren) {
    const FlowLayout flow{2};
    const QList<FlowLayout::Measure> children{child(30, 10), child(50, 16), child(40, 12), child(10, 10)};
    EXPECT_EQ(flow.sizeThatFits(100, children), QSizeF(80, 16 + 2 + 12));
    const QList<FlowLayout::Placement> placed = flow.placeSubviews(QRectF(5, 7, 100, 30), children);
    ASSERT_EQ(placed.size(), 4);
    EXPECT_EQ(placed[0].origin, QPointF(5, 7 + 3)) << "centred in the 16-point row";
    EXPECT_EQ(placed[1].origin, QPointF(35, 7));
    EXPECT_EQ(placed[1].proposedWidth, 70) << "what is left of the row";
    EXPECT_EQ(placed[2].origin, QPointF(5, 7 + 18));
    EXPECT_EQ(placed[3].origin, QPointF(45, 7 + 18 + 1));
}

TEST(FlowLayoutTest, AChildWiderThanTheWidthStandsAloneAtFullWidth) {
    const FlowLayout flow{2};
    const QList<FlowLayout::Measure> children{child(30, 10), child(250, 10), child(20, 10)};
    EXPECT_EQ(flow.sizeThatFits(100, children), QSizeF(100, 10 + 2 + 30 + 2 + 10));
    const QList<FlowLayout::Placement> placed = flow.placeSubviews(QRectF(0, 0, 100, 54), children);
    EXPECT_EQ(placed[1].origin, QPointF(0, 12));
    EXPECT_EQ(placed[1].size, QSizeF(100, 30));
    EXPECT_EQ(placed[2].origin, QPointF(0, 44)) << "the next child starts a new row";
}

// A child joined to the one before it (a comma after a chip, the rest of a word a chip cut) goes to
// the next row with it; where the two do not fit a row together, a kept child breaks as a free one
// and a hanging one stays past the row's end.
TEST(FlowLayoutTest, JoinedChildrenMoveToTheNextRowTogether) {
    using Join = FlowLayout::Join;
    const FlowLayout flow{2};
    struct Case {
        const char* name;
        QList<qreal> widths;
        QList<Join> joins;
        QList<QPointF> origins;
    };
    const Case cases[] = {
        {"free children wrap one by one", {60, 30, 20}, {Join::free, Join::free, Join::free}, {{0, 0}, {60, 0}, {0, 12}}},
        {"a kept child takes the one before along", {60, 30, 20}, {Join::free, Join::free, Join::keep},
         {{0, 0}, {0, 12}, {30, 12}}},
        {"a hanging chain moves whole", {50, 20, 20, 20}, {Join::free, Join::free, Join::hang, Join::keep},
         {{0, 0}, {0, 12}, {20, 12}, {40, 12}}},
        {"a kept pair wider than a row breaks", {10, 80, 30}, {Join::free, Join::free, Join::keep},
         {{0, 0}, {10, 0}, {0, 12}}},
        {"a hanging pair wider than a row stays on it", {10, 95, 10}, {Join::free, Join::free, Join::hang},
         {{0, 0}, {0, 12}, {95, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FlowLayout::Measure> children;
        for (qreal width : c.widths)
            children.append(child(width, 10));
        const QList<FlowLayout::Placement> placed = flow.placeSubviews(QRectF(0, 0, 100, 100), children, c.joins);
        ASSERT_EQ(placed.size(), c.origins.size());
        for (qsizetype i = 0; i < placed.size(); ++i)
            EXPECT_EQ(placed[i].origin, c.origins[i]) << "child " << i;
        const qreal rows = c.origins.last().y() / 12 + 1;
        EXPECT_EQ(flow.sizeThatFits(100, children, c.joins).height(), rows * 10 + (rows - 1) * 2);
    }
}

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

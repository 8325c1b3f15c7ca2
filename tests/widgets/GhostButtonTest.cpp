/*
 * Drives a ghost button with synthetic pointer events and checks its fill colour, scale, click
 * area and painted pixels. Hover changes the fill at once, while press and release run an
 * animation that moves fill and scale together. The tests step that animation by hand through the
 * button's QVariantAnimation child, so they do not wait on real time. The appearance is forced to
 * light for each test and released afterwards, because it is shared by the whole process.
 */
#include "widgets/theme/GhostButton.h"
#include "widgets/theme/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

class GhostButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppearanceValue::shared().setForced(Appearance::light);
        m_button.setLabel(new QLabel("x"));
        // The fixed size gives the coordinates their meaning: (10, 10) is the centre and (1, 1)
        // lies in a corner.
        m_button.setFixedSize(20, 20);
        m_button.show();
    }
    void TearDown() override { AppearanceValue::shared().setForced(std::nullopt); }

    void hover(bool inside) {
        if (inside) {
            // Sent straight to the button, so the result does not depend on where the real pointer
            // is.
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), m_button.mapToGlobal(QPointF(10, 10)));
            QApplication::sendEvent(&m_button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&m_button, &leave);
        }
    }
    // Finds the animation by type among the button's descendants, and is null when there is none.
    // A second QVariantAnimation under the button would make this lookup ambiguous.
    QVariantAnimation* animation() { return m_button.findChild<QVariantAnimation*>(); }
    // Runs the press animation to its end instead of waiting for it.
    void finishAnimation() {
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_NE(animation(), nullptr);
        EXPECT_EQ(animation()->duration(), 100);
        EXPECT_EQ(animation()->easingCurve().type(), QEasingCurve::InOutQuad);
        // Setting the time to the full duration applies the end value at once, without an event
        // loop.
        animation()->setCurrentTime(animation()->duration());
    }

    GhostButton m_button;
};

} // namespace

TEST_F(GhostButtonTest, ClearAtRestHoverFillUnderThePointer) {
    EXPECT_EQ(m_button.currentFill().alpha(), 0);
    hover(true);
    EXPECT_TRUE(m_button.isHovered());
    EXPECT_EQ(m_button.currentFill(), Theme::Neutral::bgHover().light());
    EXPECT_EQ(m_button.scale(), 1.0) << "hovering is not animated and does not scale";
    hover(false);
    EXPECT_EQ(m_button.currentFill().alpha(), 0);
}

TEST_F(GhostButtonTest, PressingWinsOverHoverAndShrinksThenReturns) {
    int clicks = 0;
    QObject::connect(&m_button, &QAbstractButton::clicked, [&] { ++clicks; });
    hover(true);
    const QColor hovered = Theme::Neutral::bgHover().light();
    const QColor pressed = Theme::Neutral::bgActive().light();
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    // The pressed fill eases in with the scale, from the hover fill.
    EXPECT_EQ(m_button.currentFill(), hovered);
    // Half of the 100 ms duration. InOutQuad is at 0.5 there, so the alpha must lie strictly
    // between the two fills.
    animation()->setCurrentTime(50);
    const QColor between = m_button.currentFill();
    EXPECT_GT(between.alpha(), hovered.alpha());
    EXPECT_LT(between.alpha(), pressed.alpha());
    finishAnimation();
    EXPECT_EQ(m_button.currentFill(), pressed);
    EXPECT_DOUBLE_EQ(m_button.scale(), GhostButton::kPressedScale);

    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m_button.currentFill(), pressed) << "the release animates the fill too";
    EXPECT_LT(m_button.scale(), 1.0) << "the release animates";
    finishAnimation();
    EXPECT_DOUBLE_EQ(m_button.scale(), 1.0);
    // The pointer is still inside, so the release returns to the hover fill and not to the clear
    // one.
    EXPECT_EQ(m_button.currentFill(), hovered);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GhostButtonTest, OnlyTheRoundedRectangleTakesClicksAndTheLabelNever) {
    int clicks = 0;
    QObject::connect(&m_button, &QAbstractButton::clicked, [&] { ++clicks; });
    // With a radius of 6 the corner's arc is centred on (6, 6). The point (1, 1) is about 7.1 away
    // from it, so it falls outside the shape.
    QTest::mouseClick(&m_button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0) << "the corner lies outside the 6-point rounding";
    QTest::mouseClick(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // With this attribute Qt passes mouse events over the label on to the button beneath it.
    EXPECT_TRUE(m_button.label()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(GhostButtonTest, PressedFillIsPaintedBehindTheLabel) {
    QTest::mousePress(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
    finishAnimation();
    const QImage image = m_button.grab().toImage();
    const QColor fill = Theme::Neutral::bgActive().light();
    // The point is in the top middle, inside the rounded shape. The tolerance of 3 absorbs
    // rounding when a translucent colour is painted and read back.
    EXPECT_NEAR(image.pixelColor(10, 2).alpha(), fill.alpha(), 3);
    EXPECT_NEAR(image.pixelColor(10, 2).red(), fill.red(), 3);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
    QTest::mouseRelease(&m_button, Qt::LeftButton, {}, QPoint(10, 10));
}

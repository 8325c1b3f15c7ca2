/*
 * Exercises a two-segment selector whose highlight springs from one tool to the other. A click or
 * arrow key changes the selection, emits selectionChanged and starts the motion, while
 * setSelection moves the highlight at once and emits nothing. Time comes from a manual clock, so a
 * test sees the highlight at its start, midway and settled by advancing that clock. Appearance and
 * reduced motion are process-wide settings, so the fixture sets them before each test and puts
 * them back afterwards.
 */
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/Color.h"

#include "core/Localization.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

using Mode = ToolPanelMode;

class GlassModeSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppearanceValue::shared().setForced(Appearance::light);
        AppearanceValue::shared().setReduceMotion(false);
        // From here on motion moves only when a test advances m_clock. Without this the midway
        // checks would depend on real time.
        m_selector.setMotionClock(&m_clock);
        m_selector.show();
    }
    void TearDown() override {
        AppearanceValue::shared().setForced(std::nullopt);
        AppearanceValue::shared().setReduceMotion(false);
    }
    // At a point of the selector, delivered to the segment under it as a real click would be.
    void clickAt(const QPoint& point) {
        // childAt gives null where no child covers the point, for example in a gap between
        // segments.
        QWidget* target = m_selector.childAt(point);
        ASSERT_NE(target, nullptr);
        // The event needs the segment's own coordinates. With a segment placed at (31, 3), the
        // selector point (44, 4) becomes (13, 1).
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&m_selector, point));
    }
    void click(Mode mode) { clickAt(GlassModeSelector::segmentRect(mode).center().toPoint()); }

    // Declared before the selector, so it is destroyed after it. The selector is given a pointer
    // to this clock.
    ManualMotionClock m_clock;
    GlassModeSelector m_selector;
};

} // namespace

TEST_F(GlassModeSelectorTest, MeasuresSixtyByTwentyFourWithTwoSegments) {
    // The width is 3 + 26 + 2 + 26 + 3 = 60 and the height 3 + 18 + 3 = 24, from the segment
    // rectangles checked below.
    EXPECT_EQ(m_selector.sizeHint(), QSize(60, 24));
    EXPECT_EQ(GlassModeSelector::segmentRect(Mode::grammar), QRectF(3, 3, 26, 18));
    EXPECT_EQ(GlassModeSelector::segmentRect(Mode::translation), QRectF(31, 3, 26, 18));
    EXPECT_EQ(m_selector.segment(Mode::grammar)->toolTip(), L(QStringLiteral("tool.grammar")));
    EXPECT_EQ(m_selector.segment(Mode::translation)->accessibleName(), L(QStringLiteral("tool.translation")));
    EXPECT_TRUE(m_selector.segment(Mode::grammar)->isChecked());
    EXPECT_FALSE(m_selector.segment(Mode::translation)->isChecked());
}

TEST_F(GlassModeSelectorTest, PickingTheOtherToolSpringsTheHighlightAndReportsOnce) {
    QSignalSpy picked(&m_selector, &GlassModeSelector::selectionChanged);
    // Near the segment's edge: the whole segment takes clicks, not only the icon.
    clickAt(QPoint(31 + 13, 3 + 1));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().value<Mode>(), Mode::translation);
    EXPECT_EQ(m_selector.selection(), Mode::translation);
    EXPECT_TRUE(m_selector.segment(Mode::translation)->isChecked());

    EXPECT_TRUE(m_selector.isAnimating());
    EXPECT_EQ(m_selector.highlightRect(), GlassModeSelector::segmentRect(Mode::grammar)) << "starts where it was";
    m_clock.advance(MotionClock::Seconds(0.08));
    const QRectF midway = m_selector.highlightRect();
    // 3 and 31 are the left edges of the two segments, so the highlight must have left one without
    // reaching the other.
    EXPECT_GT(midway.x(), 3);
    EXPECT_LT(midway.x(), 31);
    EXPECT_NE(m_selector.iconColor(Mode::translation), Color::sandA12().light()) << "the colours travel with it";
    // Long enough for the spring to come to rest. The checks after it are exact, so the motion has
    // to end on its target and not merely near it.
    m_clock.advance(MotionClock::Seconds(2));
    EXPECT_FALSE(m_selector.isAnimating());
    EXPECT_EQ(m_selector.highlightRect(), GlassModeSelector::segmentRect(Mode::translation));
    EXPECT_EQ(m_selector.iconColor(Mode::translation), Color::sandA12().light());
    EXPECT_EQ(m_selector.iconColor(Mode::grammar), Color::sandA9().light());
}

TEST_F(GlassModeSelectorTest, ClickingTheSelectedToolDoesNothing) {
    QSignalSpy picked(&m_selector, &GlassModeSelector::selectionChanged);
    click(Mode::grammar);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_FALSE(m_selector.isAnimating());
}

TEST_F(GlassModeSelectorTest, UnderReducedMotionTheHighlightMovesAtOnce) {
    // Changed after the selector was set up and shown, so the selector must take the setting into
    // account at the time of the click.
    AppearanceValue::shared().setReduceMotion(true);
    click(Mode::translation);
    EXPECT_FALSE(m_selector.isAnimating());
    EXPECT_EQ(m_selector.highlightRect(), GlassModeSelector::segmentRect(Mode::translation));
    // Nothing may stay scheduled on the clock, not even a step that would change nothing.
    EXPECT_EQ(m_clock.pendingCalls(), 0);
}

TEST_F(GlassModeSelectorTest, AChangeFromOutsideMovesAtOnceWithoutReporting) {
    QSignalSpy picked(&m_selector, &GlassModeSelector::selectionChanged);
    m_selector.setSelection(Mode::translation);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_FALSE(m_selector.isAnimating());
    EXPECT_EQ(m_selector.highlightRect(), GlassModeSelector::segmentRect(Mode::translation));
    EXPECT_EQ(m_selector.iconColor(Mode::translation), Color::sandA12().light());
    EXPECT_TRUE(m_selector.segment(Mode::translation)->isChecked());
    EXPECT_FALSE(m_selector.segment(Mode::grammar)->isChecked());
}

TEST_F(GlassModeSelectorTest, TheModelEchoingTheChoiceDoesNotStopTheMotion) {
    // The click emits selectionChanged, which calls setSelection with the mode just picked. A
    // plain setSelection moves the highlight at once, so an equal value has to leave the running
    // motion alone.
    QObject::connect(&m_selector, &GlassModeSelector::selectionChanged, &m_selector, &GlassModeSelector::setSelection);
    click(Mode::translation);
    EXPECT_TRUE(m_selector.isAnimating());
}

TEST_F(GlassModeSelectorTest, ArrowKeysPickATool) {
    QSignalSpy picked(&m_selector, &GlassModeSelector::selectionChanged);
    QTest::keyClick(&m_selector, Qt::Key_Right);
    // The second Right finds the last segment already selected. It neither wraps round nor
    // reports, so three key presses give two signals.
    QTest::keyClick(&m_selector, Qt::Key_Right);
    QTest::keyClick(&m_selector, Qt::Key_Left);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked.at(0).first().value<Mode>(), Mode::translation);
    EXPECT_EQ(picked.at(1).first().value<Mode>(), Mode::grammar);
}

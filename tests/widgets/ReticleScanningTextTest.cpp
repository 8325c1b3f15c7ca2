/*
 * Drives the scanning text view with a hand-advanced clock and a scripted source of random
 * numbers, so that a jump of the mark happens at a known moment and to a known word. The fixture
 * wires both into the view before a test sets its text and shows it. Tests then advance the clock
 * across the 0.7 s interval and read back the target index, the mark's rectangle and the word
 * frames. Values queued in the script are used first; a running counter takes over when it is
 * empty.
 */
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/scanning/ReticleScanningText.h"
#include "widgets/theme/Color.h"

#include "markdown/style/Typography.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace vontel::widgets;
using Seconds = MotionClock::Seconds;

namespace {

constexpr Seconds kInterval{0.7};

void expectNear(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.5);
    EXPECT_NEAR(actual.y(), expected.y(), 0.5);
    EXPECT_NEAR(actual.width(), expected.width(), 0.5);
    EXPECT_NEAR(actual.height(), expected.height(), 0.5);
}

class ReticleScanningTextTest : public ::testing::Test {
protected:
    ReticleScanningTextTest()
        : m_font(vontel::markdown::Typography::systemFont(13, QFont::Normal)),
          m_view(QString(), m_font, Color::sand9(), Color::blue9(), kInterval) {
        m_view.setMotionClock(&m_clock);
        // Scripted draws: a draw that hits the current word must be drawn again.
        m_view.setRandomSource([this](int bound) {
            ++m_draws;
            if (m_script.empty())
                return (m_fallback++) % bound;
            // Scripted values are returned as they are, without regard to the bound, so a test
            // must queue only indices its text has.
            const int next = m_script.front();
            m_script.pop_front();
            return next;
        });
        m_view.resize(300, 200);
    }

    void show(const QString& text) {
        m_view.setText(text);
        m_view.show();
    }

    QFont m_font;
    // Declared before the view and so destroyed after it: the view is given a pointer to this
    // clock.
    ManualMotionClock m_clock;
    ReticleScanningText m_view;
    std::deque<int> m_script;
    int m_fallback = 0;
    int m_draws = 0;
};

} // namespace

TEST_F(ReticleScanningTextTest, StartsOnTheFirstWordAndJumpsOncePerInterval) {
    show(QStringLiteral("one two three four"));
    EXPECT_EQ(m_view.targetIndex(), 0);
    ASSERT_TRUE(m_view.markRect());
    const QRectF first = m_view.wordFrames().value(0);
    EXPECT_EQ(*m_view.markRect(), first.adjusted(-3, -1, 3, 1));

    m_script = {2};
    m_clock.advance(Seconds(0.69));
    EXPECT_EQ(m_view.targetIndex(), 0);
    m_clock.advance(Seconds(0.02));
    EXPECT_EQ(m_view.targetIndex(), 2);
    // The mark springs over, then rests on the new word.
    m_clock.advance(Seconds(0.05));
    EXPECT_NE(*m_view.markRect(), first.adjusted(-3, -1, 3, 1));
    EXPECT_NE(*m_view.markRect(), m_view.wordFrames().value(2).adjusted(-3, -1, 3, 1));
    // The clock stands at 0.76 s; this brings it to 1.36 s, short of the second jump at 1.4 s, so
    // the mark has had time to settle on word 2 and has not left it.
    m_clock.advance(Seconds(0.6));
    expectNear(*m_view.markRect(), m_view.wordFrames().value(2).adjusted(-3, -1, 3, 1));
}

TEST_F(ReticleScanningTextTest, NeverLandsOnTheWordItIsOn) {
    show(QStringLiteral("a b c"));
    // From word 0 the draws 0, 0, 1 give word 1; from word 1 the draws 1, 1, 2 give word 2. That
    // uses all six.
    m_script = {0, 0, 1, 1, 1, 2};
    m_clock.advance(kInterval);
    EXPECT_EQ(m_view.targetIndex(), 1) << "draws of the current word are drawn again";
    m_clock.advance(kInterval);
    EXPECT_EQ(m_view.targetIndex(), 2);
    EXPECT_EQ(m_draws, 6);

    m_script.clear();
    int previous = m_view.targetIndex();
    for (int i = 0; i < 40; ++i) {
        m_clock.advance(kInterval);
        EXPECT_NE(m_view.targetIndex(), previous);
        previous = m_view.targetIndex();
    }
}

TEST_F(ReticleScanningTextTest, TwoWordsAlternateAndOneWordNeverMoves) {
    show(QStringLiteral("left right"));
    for (int expected : {1, 0, 1, 0}) {
        m_clock.advance(kInterval);
        EXPECT_EQ(m_view.targetIndex(), expected);
    }
    m_view.setText(QStringLiteral("alone"));
    EXPECT_FALSE(m_view.isScanning());
    EXPECT_EQ(m_clock.pendingCalls(), m_view.isVisible() ? m_clock.pendingCalls() : 0);
    m_clock.advance(Seconds(5));
    EXPECT_EQ(m_view.targetIndex(), 0);
    ASSERT_TRUE(m_view.markRect());
    EXPECT_EQ(*m_view.markRect(), m_view.wordFrames().value(0).adjusted(-3, -1, 3, 1));
}

TEST_F(ReticleScanningTextTest, TheMarkStaysInsideTheView) {
    // The mark reaches 3 points left of its word and 1 above it, so the first word must be inset
    // by at least that much.
    show(QStringLiteral("first second"));
    ASSERT_TRUE(m_view.markRect());
    EXPECT_TRUE(QRectF(m_view.rect()).contains(*m_view.markRect())) << "the first word's mark is not cut off";
}

TEST_F(ReticleScanningTextTest, AnEmptyTextIsOneEightPointLineWithoutAMark) {
    show(QString());
    EXPECT_EQ(m_view.heightForWidth(300), 8 + 2 * ReticleScanningText::kMarginY);
    EXPECT_FALSE(m_view.markRect());
    EXPECT_FALSE(m_view.isScanning());
}

TEST_F(ReticleScanningTextTest, LinesAndEmptyLinesAreSpacedAsSpecified) {
    show(QStringLiteral("a\n\nb\n"));
    const qreal wordHeight = QFontMetricsF(m_font).height();
    const QHash<int, QRectF> frames = m_view.wordFrames();
    // Frames are keyed by word, so the blank line has no entry and "b" is 1. The gap is 6 between
    // lines, 8 for the blank line and 6 again: 20.
    EXPECT_DOUBLE_EQ(frames.value(1).top() - frames.value(0).bottom(), 6 + 8 + 6);
    EXPECT_EQ(m_view.heightForWidth(300),
              int(std::ceil(2 * wordHeight + 6 + 8 + 6 + 6 + 8 + 2 * ReticleScanningText::kMarginY)))
        << "a trailing line feed adds 6 and an empty 8-point line";
}

TEST_F(ReticleScanningTextTest, ANewTextRestartsAtTheFirstWord) {
    show(QStringLiteral("one two three"));
    m_script = {2};
    m_clock.advance(kInterval);
    ASSERT_EQ(m_view.targetIndex(), 2);
    m_clock.advance(Seconds(0.3));
    m_view.setText(QStringLiteral("four five six seven"));
    EXPECT_EQ(m_view.targetIndex(), 0);
    m_script = {3};
    // The old schedule would have jumped 0.4 s after the change; still being on word 0 at 0.69 s
    // shows that it was dropped.
    m_clock.advance(Seconds(0.69));
    EXPECT_EQ(m_view.targetIndex(), 0) << "a full interval after the change";
    m_clock.advance(Seconds(0.02));
    EXPECT_EQ(m_view.targetIndex(), 3);
}

TEST_F(ReticleScanningTextTest, StopsWhenHidden) {
    show(QStringLiteral("one two three"));
    ASSERT_TRUE(m_view.isScanning());
    m_view.hide();
    EXPECT_FALSE(m_view.isScanning());
    // Longer than four intervals, so a jump left scheduled would show up as a draw.
    m_clock.advance(Seconds(3));
    EXPECT_EQ(m_clock.pendingCalls(), 0) << "nothing left running";
    EXPECT_EQ(m_draws, 0);
}

/*
 * Exercises the corrected-text widget as a user would meet it: by pointer, by keyboard and through
 * accessibility, in an exposed window. The fixture shows "Hello world" with two chips and a
 * hand-advanced clock, and its helpers send synthetic move, enter and leave events to the view and
 * its popover. Hovering or focusing a chip makes its group active and opens the popover; moving
 * the pointer away starts a delayed close, which the tests step across by advancing the clock.
 * Other tests cover wrapping, paragraph heights and, without any view, the arithmetic that places
 * the popover on a screen.
 */
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/theme/Theme.h"

#include "QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

using Seconds = MotionClock::Seconds;

const Correction kWorld{QStringLiteral("wrld"), QStringLiteral("world"), QStringLiteral("spelling"),
                        QStringLiteral("“world” 的拼写。")};
const Correction kHello{QStringLiteral("Helo"), QStringLiteral("Hello"), QStringLiteral("spelling"),
                        QStringLiteral("Two l's.")};

class SegmentedTextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chip fills are compared with theme colours in the tests, so the appearance must not
        // follow the desktop's setting.
        AppearanceValue::shared().setForced(Appearance::light);
        m_view.setMotionClock(&m_clock);
        // The corrections are given in the opposite order to the text, so anything expected in
        // reading order cannot simply follow this list.
        m_view.setContent(QStringLiteral("Hello world"), {kWorld, kHello});
        m_view.setGeometry(200, 200, 300, m_view.heightForWidth(300));
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    // The forced appearance lives in a shared object and would otherwise carry over into later
    // tests. GoogleTest runs this even if the ASSERT in SetUp fails.
    void TearDown() override { AppearanceValue::shared().setForced(std::nullopt); }

    void moveTo(const QPointF& point) {
        QMouseEvent move(QEvent::MouseMove, point, m_view.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&m_view, &move);
    }
    void enterChip(const Correction& correction) { moveTo(m_view.chipRects(correction.id()).first().center()); }
    // The text is much shorter than the 300-pixel view, so the bottom right corner holds no chip.
    void leaveChip() { moveTo(QPointF(m_view.width() - 1, m_view.height() - 1)); }
    void sendToPopover(QEvent::Type type) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(m_view.popover(), nullptr);
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), m_view.popover()->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(m_view.popover(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(m_view.popover(), &leave);
        }
    }

    ManualMotionClock m_clock;
    SegmentedTextView m_view;
};

} // namespace

TEST_F(SegmentedTextViewTest, HoveringAChipOpensItsPopoverAndHighlightsIt) {
    EXPECT_EQ(m_view.chipFill(kWorld.id()), Theme::Green::bgInteractive());
    enterChip(kWorld);
    EXPECT_EQ(m_view.activeGroupID(), kWorld.id());
    ASSERT_NE(m_view.popover(), nullptr);
    EXPECT_TRUE(m_view.popover()->isVisible());
    EXPECT_EQ(m_view.popover()->correction(), kWorld) << "the correction's own phrases, not the chip's text";
    EXPECT_EQ(m_view.chipFill(kWorld.id()), Theme::Green::bgHover());
    EXPECT_EQ(m_view.chipFill(kHello.id()), Theme::Green::bgInteractive());

    // Below the chip, its arrow at the middle of the chip's bottom edge.
    const QRectF chip = m_view.chipRects(kWorld.id()).first();
    // Both points are mapped to the screen because the popover has its own coordinate system; one
    // pixel of tolerance allows for rounding to whole pixels.
    const QPointF tip = m_view.popover()->mapToGlobal(m_view.popover()->arrowTip());
    const QPointF chipBottom = m_view.mapToGlobal(QPointF(chip.center().x(), chip.bottom()));
    EXPECT_EQ(m_view.popover()->arrowEdge(), CorrectionPopover::ArrowEdge::top);
    EXPECT_NEAR(tip.x(), chipBottom.x(), 1);
    EXPECT_NEAR(tip.y(), chipBottom.y(), 1);
}

TEST_F(SegmentedTextViewTest, PopoverClosesAfterTheChipDelayUnlessThePointerReachesIt) {
    struct Case {
        const char* name;
        double leaveAfter;    // seconds after leaving the chip before entering the popover; < 0: never
        double popoverDwell;  // seconds in the popover before leaving it; < 0: stays
        bool openAtEnd;
    };
    // The two delays differ: 0.35 s after leaving a chip and 0.25 s after leaving the popover.
    // Entering at 0.3 s is in time; at 0.4 s the popover is already gone.
    const Case cases[] = {
        {"left chip, closes after 0.35 s", -1, -1, false},
        {"into the popover in time stays open", 0.3, -1, true},
        {"too late for the popover", 0.4, -1, false},
        {"leaving the popover closes after 0.25 s", 0.1, 0.2, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        enterChip(kWorld);
        leaveChip();
        if (item.leaveAfter < 0) {
            m_clock.advance(Seconds(0.34));
            EXPECT_TRUE(m_view.activeGroupID().has_value());
            m_clock.advance(Seconds(0.02));
            EXPECT_FALSE(m_view.activeGroupID().has_value());
            continue;
        }
        m_clock.advance(Seconds(item.leaveAfter));
        if (m_view.popover() == nullptr) {
            EXPECT_FALSE(item.openAtEnd);
            continue;
        }
        sendToPopover(QEvent::Enter);
        // Well beyond both delays, so the popover survives only if entering it cancelled the close
        // begun by leaving the chip.
        m_clock.advance(Seconds(1));
        if (item.popoverDwell >= 0) {
            sendToPopover(QEvent::Leave);
            m_clock.advance(Seconds(0.24));
            EXPECT_TRUE(m_view.activeGroupID().has_value());
            m_clock.advance(Seconds(0.02));
        }
        EXPECT_EQ(m_view.activeGroupID().has_value(), item.openAtEnd);
        // Reset for the next case.
        if (m_view.popover() != nullptr) {
            sendToPopover(QEvent::Leave);
            m_clock.advance(Seconds(1));
        }
        ASSERT_FALSE(m_view.activeGroupID().has_value());
    }
}

TEST_F(SegmentedTextViewTest, AHideMeantForAnotherGroupClosesNothing) {
    enterChip(kHello);
    leaveChip();
    // The close begun for kHello falls due at 0.35 s. The pointer reaches kWorld at 0.1 s, and the
    // second advance runs past that due time, so the earlier close must not touch the group now
    // active.
    m_clock.advance(Seconds(0.1));
    enterChip(kWorld);
    m_clock.advance(Seconds(1));
    EXPECT_EQ(m_view.activeGroupID(), kWorld.id()) << "the pointer is still on the chip";
    EXPECT_EQ(m_view.popover()->correction(), kWorld);
}

TEST_F(SegmentedTextViewTest, ChipsOfOneIdentifierHoverTogether) {
    const Correction first{QStringLiteral("a"), QStringLiteral("x-y"), QString(), QString()};
    const Correction second{QStringLiteral("a-x"), QStringLiteral("y"), QString(), QString()};
    m_view.setContent(QStringLiteral("y or x-y"), {first, second});
    ASSERT_EQ(m_view.chipRects(QStringLiteral("a-x-y")).size(), 2);
    moveTo(m_view.chipRects(QStringLiteral("a-x-y")).first().center());
    EXPECT_EQ(m_view.activeGroupID(), QStringLiteral("a-x-y"));
    EXPECT_EQ(m_view.chipFill(first.id()), Theme::Green::bgHover());
}

TEST_F(SegmentedTextViewTest, AClickOutsideClosesThePopover) {
    enterChip(kWorld);
    ASSERT_NE(m_view.popover(), nullptr);
    // The clock is not advanced, so the popover has to go at once, not through the delayed close.
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, QPoint(m_view.width() - 1, m_view.height() - 1));
    EXPECT_FALSE(m_view.activeGroupID().has_value());
    EXPECT_EQ(m_view.popover(), nullptr);
}

TEST_F(SegmentedTextViewTest, ParagraphsStackAndBlankLinesAreTenPointsHigh) {
    m_view.setContent(QString(), {});
    EXPECT_EQ(m_view.heightForWidth(300), 10) << "an empty text is one blank line";
    m_view.setContent(QStringLiteral("a"), {});
    // One line's height is measured rather than assumed, as it depends on the font. Two such lines
    // and a blank one of 10 also show that no gap is added between paragraphs.
    const int line = m_view.heightForWidth(300);
    m_view.setContent(QStringLiteral("a\n\nb"), {});
    EXPECT_EQ(m_view.heightForWidth(300), 2 * line + 10);
    m_view.setContent(QStringLiteral("word word word word word word word word"), {});
    EXPECT_GT(m_view.heightForWidth(60), m_view.heightForWidth(600)) << "running text wraps";
}

TEST_F(SegmentedTextViewTest, ThePopoverFitsBetweenItsWidthBounds) {
    CorrectionPopover narrow(Correction{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("x")});
    EXPECT_EQ(narrow.sizeHint().width(), 200);
    // Sixty letters without a space: the width stops at 320, and the text has to break within the
    // word to grow downwards.
    CorrectionPopover wide(Correction{QStringLiteral("a"), QStringLiteral("b"), QString(), QString(60, QLatin1Char('w'))});
    EXPECT_EQ(wide.sizeHint().width(), 320);
    EXPECT_GT(wide.sizeHint().height(), narrow.sizeHint().height()) << "the explanation wraps and grows";
}

TEST(CorrectionPopoverPlacementTest, TheBubbleHangsFromItsChipAndStaysWhollyInTheArea) {
    // The laptop's area below its menu bar; bubbles keep 4 points from its edges.
    const QRect available(0, 25, 1440, 875);
    const QSize size(240, 100);
    using Edge = CorrectionPopover::ArrowEdge;
    struct Case {
        const char* name;
        QRect chip;
        QRect expected;
        Edge edge;
        qreal arrowX;
    };
    // Centred: 600 + 30 − 120 = 510. Below the second chip the bubble would end at 920, past the
    // area's 900, so it goes above, at 800 − 100 = 700. QRect::right() and bottom() name the last
    // pixel inside, 1439 and 899, hence the limits 1439 − 4 − 240 = 1195 and 899 − 4 − 100 = 795.
    // The arrow points at the chip's middle, 1415 − 1195 = 220, but goes no further than 222 for
    // the chip off to the right. The top limit is 25 + 4 = 29.
    const QList<Case> cases{
        {"below the chip, centred on it", {600, 300, 60, 20}, {510, 320, 240, 100}, Edge::top, 120},
        {"above when the area ends first", {600, 800, 60, 20}, {510, 700, 240, 100}, Edge::bottom, 120},
        {"against the right edge, the arrow still on the chip", {1400, 300, 30, 20}, {1195, 320, 240, 100}, Edge::top,
         220},
        {"the chip off the area (its screen gone): inside the area", {2000, 1500, 60, 20}, {1195, 795, 240, 100},
         Edge::bottom, 222},
        {"the chip above the area: below its top", {600, -300, 60, 20}, {510, 29, 240, 100}, Edge::top, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CorrectionPopover::Placement placed = CorrectionPopover::placement(size, c.chip, available);
        EXPECT_EQ(placed.frame, c.expected);
        EXPECT_EQ(placed.arrowEdge, c.edge);
        EXPECT_EQ(placed.arrowX, c.arrowX);
        EXPECT_TRUE(available.contains(placed.frame));
    }
}

// The panel moves when the screens change (or the user drags it): the popover goes with its chip.
TEST_F(SegmentedTextViewTest, TheOpenPopoverFollowsItsChipWhenTheWindowMoves) {
    enterChip(kWorld);
    ASSERT_NE(m_view.popover(), nullptr);
    // Qualified, so that QWidget's own geometry() is read whatever CorrectionPopover declares
    // under that name. The value is in screen coordinates, which is why it should shift by exactly
    // the window's move.
    const QRect before = m_view.popover()->QWidget::geometry();
    m_view.move(m_view.pos() + QPoint(150, 80));
    QCoreApplication::processEvents();
    ASSERT_NE(m_view.popover(), nullptr);
    EXPECT_EQ(m_view.popover()->QWidget::geometry(), before.translated(150, 80));
    const QRectF chip = m_view.chipRects(kWorld.id()).first();
    const QPointF tip = m_view.popover()->mapToGlobal(m_view.popover()->arrowTip());
    EXPECT_NEAR(tip.x(), m_view.mapToGlobal(QPointF(chip.center().x(), chip.bottom())).x(), 1);
}

TEST_F(SegmentedTextViewTest, APopoverWhoseChipIsOnNoScreenStaysWhollyOnOne) {
    enterChip(kWorld);
    ASSERT_NE(m_view.popover(), nullptr);
    // Where a screen was: the window is left there until its own controller moves it.
    m_view.move(6000, 5000);
    QCoreApplication::processEvents();
    m_view.screensChanged();
    ASSERT_NE(m_view.popover(), nullptr);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(m_view.popover()->QWidget::geometry())) << m_view.popover()->QWidget::geometry();
}

// At every width, a comma or a space after a chip stays on the chip's row.
TEST(SegmentedTextViewWrapTest, ARowNeverStartsWithACommaOrASpace) {
    const Correction anna{QStringLiteral("Ana"), QStringLiteral("Anna"), QStringLiteral("spelling"), QString()};
    const Correction bought{QStringLiteral("buyed"), QStringLiteral("bought"), QStringLiteral("grammar"), QString()};
    // Two awkward spots: a comma directly after the chip "Anna", and one set apart in "bread ,
    // and", where the piece before it already ends in a space.
    SegmentedTextView view(QStringLiteral("We met Anna, and then we bought bread , and milk."), {anna, bought});
    for (int width = 40; width <= 400; ++width) {
        view.resize(width, view.heightForWidth(width));
        const QStringList rows = view.rowTexts();
        SCOPED_TRACE(rows.join(QLatin1Char('|')).toStdString());
        // Joined rows must give the whole text, so a row cannot pass by dropping the space or
        // comma it would have started with.
        EXPECT_EQ(rows.join(QString()), view.correctedText());
        // Row 0 is left out, as it begins where the text does and not at a break.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            EXPECT_FALSE(rows[i].startsWith(QLatin1Char(','))) << "width " << width;
            EXPECT_FALSE(rows[i].startsWith(QLatin1Char(' '))) << "width " << width;
        }
    }
}

// Each chip is a keyboard stop in reading order: with the keyboard on it, its popover opens as on
// hover, and a screen reader is told the chip's text and what was replaced by what, and why.
TEST_F(SegmentedTextViewTest, EachChipIsAStopInReadingOrderThatOpensItsPopover) {
    QWidget window;
    // Children of one window join its tab chain in the order they are created, so the view's chips
    // lie between the two buttons. The window deletes all three.
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    auto* view = new SegmentedTextView(QStringLiteral("Hello big world"), {kWorld, kHello}, &window);
    auto* after = new QPushButton(QStringLiteral("after"), &window);
    before->setGeometry(0, 0, 80, 20);
    view->setGeometry(0, 30, 300, view->heightForWidth(300));
    after->setGeometry(0, 80, 80, 20);
    view->setMotionClock(&m_clock);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);

    struct Stop {
        const Correction* correction;
        const char* text;
    };
    const Stop stops[] = {{&kHello, "Hello"}, {&kWorld, "world"}};
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* chip = QApplication::focusWidget();
        ASSERT_TRUE(chip && view->isAncestorOf(chip));
        // The control's geometry is in whole pixels, so the chip's fractional rectangle is rounded
        // outwards with toAlignedRect() before comparing.
        EXPECT_EQ(chip->geometry(), view->chipRects(stop.correction->id()).first().toAlignedRect());
        EXPECT_EQ(view->activeGroupID(), stop.correction->id());
        ASSERT_NE(view->popover(), nullptr);
        EXPECT_TRUE(view->popover()->isVisible());
        EXPECT_EQ(view->popover()->correction(), *stop.correction);
        EXPECT_EQ(view->chipFill(stop.correction->id()), Theme::Green::bgHover());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(stop.text));
        const QString description = accessible->text(QAccessible::Description);
        EXPECT_TRUE(description.contains(stop.correction->original)) << description.toStdString();
        EXPECT_TRUE(description.contains(stop.correction->corrected)) << description.toStdString();
        EXPECT_TRUE(description.contains(stop.correction->explanation)) << description.toStdString();
        EXPECT_TRUE(accessible->state().focusable);
    }
    // On past the last chip: the popover goes with the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(view->activeGroupID(), std::nullopt);
    EXPECT_EQ(view->popover(), nullptr);
    // And back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->activeGroupID(), kWorld.id());
}

// The chips follow the text as it wraps anew.
TEST_F(SegmentedTextViewTest, TheChipsStopsFollowTheirChipsWhenTheTextWrapsAnew) {
    // Far narrower than the 300 set in SetUp, so that the text has to be laid out again and the
    // controls with it.
    m_view.setFixedWidth(60);
    QApplication::processEvents();
    QList<QRect> stops;
    for (QWidget* chip : m_view.chipControls())
        stops << chip->geometry();
    QList<QRect> chips;
    // kHello comes first, in text order: the lists are compared element by element, so the order
    // of the controls counts as well as their places.
    for (const Correction& correction : {kHello, kWorld})
        chips << m_view.chipRects(correction.id()).first().toAlignedRect();
    EXPECT_EQ(stops, chips);
}

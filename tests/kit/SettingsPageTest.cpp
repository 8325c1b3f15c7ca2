/*
 * Builds settings pages, groups, rows, links, values and toggles in code and checks the heights,
 * text, markup and signals they give back. The layout tests show a shell widget and let the event
 * loop run before they read sizes, since Qt settles them only then. The top inset is set on the
 * shell and reaches the page inside it, which turns it into padding above the first row. The link
 * tests put a fake opener in the shared slot for the length of one test, and the tooltip test
 * moves a manual clock on, so neither depends on a browser or on real time.
 */
#include "core/Localization.h"
#include "KitTestSupport.h"

#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsToggle.h"
#include "kit/settings/SettingsValue.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "kit/tooltip/GlassTooltipOverlay.h"
#include "platform/fake/FakeUrlOpener.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel::kit;
using namespace vontel::kit::test;
using vontel::platform::FakeUrlOpener;
using vontel::platform::UrlOpener;

namespace {

// The last argument is the control beside the title, so nullptr leaves the row with its title
// alone. Only the title and the subordinate flag vary, which is what the hairline and height tests
// need.
SettingsRow* plainRow(const QString& title, bool subordinate = false) {
    return new SettingsRow(title, std::nullopt, std::nullopt, std::nullopt, subordinate, nullptr);
}

// UrlOpener's shared pointer is global state that outlives a test. TearDown clears it because the
// fake is a member of the fixture and dies with it; without that, later tests would hold a
// dangling pointer.
class OpenerFixture : public ::testing::Test {
protected:
    void SetUp() override { UrlOpener::setShared(&m_opener); }
    void TearDown() override { UrlOpener::setShared(nullptr); }
    // Records the addresses that rows ask to open. GoogleTest builds a new fixture for each test,
    // so the list starts empty every time.
    FakeUrlOpener m_opener;
};

} // namespace

// The padding is the inset plus 22 minus half the row's height. For the 60-point row that is 52 +
// 22 - 30 = 44, and outside the shell 0 + 22 - 22 = 0.
TEST(SettingsPageTest, TopPaddingCentresTheFirstRowTwentyTwoPointsBelowTheInset) {
    struct Case {
        const char* name;
        qreal inset;
        qreal rowHeight;
        qreal padding;
    };
    for (const Case& c : {Case{"44-point row", 52, 44, 52}, Case{"60-point row", 52, 60, 44},
                          Case{"subordinate 32-point row", 52, 32, 58}, Case{"outside the shell", 0, 44, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsPage::topPadding(c.inset, c.rowHeight), c.padding);
        // States the rule apart from the table: the row's centre stays 22 below the inset whatever
        // its height. For the subordinate row, 58 + 32 / 2 = 74 = 52 + 22.
        EXPECT_EQ(SettingsPage::topPadding(c.inset, c.rowHeight) + c.rowHeight / 2, c.inset + 22);
    }
}

TEST(SettingsPageTest, MeasuresItsFirstShownRowAndFollowsTheInsetHandedDown) {
    QWidget shell;
    auto* page = new SettingsPage(&shell);
    // A page without groups has no row to measure and falls back to 44.
    EXPECT_EQ(page->firstRowHeight(), 44);
    auto* group = new SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    auto* first = plainRow(QStringLiteral("First"), true);
    group->addEntry(first);
    group->addEntry(plainRow(QStringLiteral("Second")));
    page->addGroup(group);
    page->resize(500, 400);
    shell.resize(500, 400);
    shell.show();
    // The row gets its real height only when the pending layout events have run, so the
    // measurements come after this call.
    QApplication::processEvents();
    EXPECT_EQ(first->height(), SettingsRow::kSubordinateMinimumHeight);
    EXPECT_EQ(page->firstRowHeight(), 32);
    // No inset has been set yet, so it counts as 0: 0 + 22 - 32 / 2 = 6.
    EXPECT_EQ(page->currentTopPadding(), 6);

    // Set on the parent, not on the page. The page must pick it up at once, as no events are
    // processed before the check: 52 + 22 - 16 = 58.
    SettingsContext::setTopInset(&shell, 52);
    EXPECT_EQ(page->currentTopPadding(), 58);
}

// An entry is followed by a hairline when another entry comes after it and that one is not
// subordinate. A subordinate row thus stays joined to the row above it, and the last entry has no
// line.
TEST(SettingsGroupTest, PutsHairlinesBetweenEntriesButNotBeforeASubordinateOne) {
    struct Case {
        const char* name;
        std::vector<bool> subordinate;
        std::vector<int> hairlineAfter;
    };
    // The numbers are indexes of the rows that have a line below them. With plain, subordinate,
    // subordinate, plain, rows 0 and 1 are each followed by a subordinate row and row 3 is last,
    // which leaves only row 2.
    const std::vector<Case> cases{
        {"one row", {false}, {}},
        {"three rows, the second subordinate", {false, true, false}, {1}},
        {"three plain rows", {false, false, false}, {0, 1}},
        {"two subordinates in a row", {false, true, true, false}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsGroup group(std::nullopt, std::nullopt, std::nullopt);
        QList<QWidget*> rows;
        for (bool subordinate : c.subordinate) {
            rows << plainRow(QStringLiteral("row"), subordinate);
            group.addEntry(rows.back());
        }
        // Turns the indexes into the row pointers themselves, so the comparison checks both which
        // rows have a line and their order.
        QList<QWidget*> expected;
        for (int i : c.hairlineAfter)
            expected << rows[i];
        EXPECT_EQ(group.entriesFollowedByHairlines(), expected);
    }
}

// The neighbour that counts is the next shown entry, not the next one added. At first a is
// followed by the plain b and gets a line, while b is followed by the subordinate c and gets none.
TEST(SettingsGroupTest, HiddenEntriesTakeNoPartInTheHairlines) {
    SettingsGroup group(QStringLiteral("Title"), QStringLiteral("Info"), QStringLiteral("Footnote"));
    auto* a = plainRow(QStringLiteral("a"));
    auto* b = plainRow(QStringLiteral("b"));
    auto* c = plainRow(QStringLiteral("c"), true);
    group.addEntry(a);
    group.addEntry(b);
    group.addEntry(c);
    group.show();
    EXPECT_EQ(group.entriesFollowedByHairlines(), QList<QWidget*>{a});

    b->hide();
    QApplication::processEvents();
    // With b hidden, c comes straight after a. As c is subordinate, the only line goes away too.
    EXPECT_TRUE(group.entriesFollowedByHairlines().isEmpty());
    ASSERT_NE(group.infoSymbol(), nullptr);
    EXPECT_EQ(group.infoSymbol()->accessibleDescription(), QStringLiteral("Info"));
}

TEST(SettingsRowTest, ASubordinateRowShowsNoIconAndDrawsItsConnectorIntoTheIconColumn) {
    SettingsRow row(QStringLiteral("Region"), SettingsRowIcon::symbol(QStringLiteral("globe")), std::nullopt,
                    std::nullopt, true, nullptr);
    EXPECT_TRUE(row.property(SettingsRow::kSubordinateProperty).toBool());
    // The path is worked out from a rectangle alone, so its points can be checked without painting
    // a row.
    const QPainterPath path = SettingsRow::connectorPath(QRectF(0, 0, 26, 32));
    // Move, line, the quadratic curve (stored as a cubic: two controls and its end), line.
    ASSERT_EQ(path.elementCount(), 6);
    // Elements 2 and 3 are the curve's control points, so its end is element 4. The path drops
    // from (8, 0) to (8, 4), turns through a corner 6 wide and 6 high to (14, 10), and runs right
    // to (22, 10).
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(8, 0));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(8, 4));
    EXPECT_EQ(QPointF(path.elementAt(4)), QPointF(14, 10));
    EXPECT_EQ(QPointF(path.elementAt(5)), QPointF(22, 10));
}

// A detail is first looked up as a string key; text that is no key is used as it stands. Its own
// angle brackets and ampersands are escaped, so only tags made from the inline markup reach the
// label.
TEST(SettingsRowTest, TheDetailIsLookedUpAndItsInlineMarkupRenderedWhileTitlesStayLiteral) {
    struct Case {
        const char* name;
        QString detail;
        QString markup;
    };
    // The first case relies on the string table giving "Region" for that key. In the link case the
    // ampersand of the query becomes an entity inside the href, and a file address loses its link
    // but keeps its label.
    const std::vector<Case> cases{
        {"a key of the string table", QStringLiteral("settings.provider.cluster"), QStringLiteral("Region")},
        {"emphasis and strong", QStringLiteral("an *important* and **bold** word"),
         QStringLiteral("an <i>important</i> and <b>bold</b> word")},
        {"a web link", QStringLiteral("see [the site](https://vontel.app/a?b=1&c=2)"),
         QStringLiteral("see <a href=\"https://vontel.app/a?b=1&amp;c=2\">the site</a>")},
        {"a link that is no web address stays text", QStringLiteral("[run](file:///bin/sh)"), QStringLiteral("run")},
        {"markup-like text is escaped", QStringLiteral("<b>x</b> & y"), QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")},
        {"snake_case stays", QStringLiteral("a snake_case_name"), QStringLiteral("a snake_case_name")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsRow::detailMarkup(c.detail), c.markup);
    }
    SettingsRow row(QStringLiteral("*literal*"), std::nullopt, QStringLiteral("*shown*"), std::nullopt, false, nullptr);
    // Plain text format stops QLabel from guessing at rich text, so the asterisks of the title are
    // shown as typed.
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.titleLabel()->text(), QStringLiteral("*literal*"));
}

TEST(SettingsRowTest, AnInfoSymbolCarriesItsTextAsTooltipAndAccessibleDescription) {
    SettingsRow row(QStringLiteral("API Key"), std::nullopt, std::nullopt, QStringLiteral("Stored in the keyring"),
                    false, nullptr);
    ASSERT_NE(row.infoSymbol(), nullptr);
    // Asks Qt's accessibility layer, as a screen reader would, instead of reading the widget's own
    // properties. The role must be Graphic, with the general hint as name and the help text as
    // description.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row.infoSymbol());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), vontel::L(QStringLiteral("settings.moreInfo")));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Stored in the keyring"));
    auto* emitter = GlassTooltipEmitter::of(row.infoSymbol());
    ASSERT_NE(emitter, nullptr);
    // Compares the whole content, so the wrap width of 280 has to match as well as the text.
    EXPECT_EQ(emitter->content(), GlassTooltipContent::makeWrapped(QStringLiteral("Stored in the keyring"), 280));
}

// The click lands in the middle of the 400 by 44 row and is sent to the row itself, not to a child
// such as the title label.
TEST_F(OpenerFixture, ALinkRowOpensItsWebAddressFromAnywhereOnTheRow) {
    SettingsLinkRow link(QStringLiteral("Website"), std::nullopt, QUrl(QStringLiteral("https://vontel.app")));
    link.resize(400, 44);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(200, 22));
    ASSERT_EQ(m_opener.opened.size(), 1);
    EXPECT_EQ(m_opener.opened.at(0), QUrl(QStringLiteral("https://vontel.app")));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Website"));
}

// The first two addresses have a scheme that is not a web one. The last has no scheme at all: QUrl
// reads it as a relative path, not as a host.
TEST_F(OpenerFixture, ALinkRowWithAnAddressThatIsNoWebAddressOpensNothing) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "vontel.app"}) {
        SCOPED_TRACE(address);
        SettingsLinkRow link(QStringLiteral("Bad"), std::nullopt, QUrl(QString::fromLatin1(address)));
        link.resize(300, 44);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
    }
    // One check after the loop is enough, because all three rows share the same fake and any
    // opening would stay in its list.
    EXPECT_TRUE(m_opener.opened.isEmpty());
}

TEST(SettingsValueTest, CutsALongValueInTheMiddleAndUsesTheSmallMonospacedFontWhenAsked) {
    // 246 characters, with different letters at the two ends, so that the checks can tell a cut in
    // the middle from a cut at either end.
    const QString hash = QString(120, QLatin1Char('a')) + QStringLiteral("MIDDLE") + QString(120, QLatin1Char('z'));
    SettingsValue value(hash, true);
    EXPECT_EQ(value.font().pixelSize(), 11);
    // QFont tells what was asked for and QFontInfo what the system matched. Either will do, since
    // the fonts installed differ between machines.
    EXPECT_TRUE(value.font().fixedPitch() || QFontInfo(value.font()).fixedPitch());
    EXPECT_LE(value.sizeHint().width(), SettingsValue::kMaxWidth);
    EXPECT_TRUE(value.text().contains(QChar(0x2026)));
    EXPECT_TRUE(value.text().startsWith(QLatin1Char('a')));
    EXPECT_TRUE(value.text().endsWith(QLatin1Char('z')));
    // Only the shown text is shortened; the whole value must remain available.
    EXPECT_EQ(value.fullText(), hash);

    SettingsValue shortValue(QStringLiteral("1.0"));
    EXPECT_EQ(shortValue.font().pixelSize(), 13);
    EXPECT_EQ(shortValue.text(), QStringLiteral("1.0"));
    EXPECT_EQ(shortValue.textFormat(), Qt::PlainText);
}

TEST(SettingsToggleTest, OnlyTheSwitchChangesTheValue) {
    SettingsToggle toggle(QStringLiteral("Pin Panel"), QStringLiteral("pin"), std::nullopt, std::nullopt, false, false);
    toggle.resize(400, 44);
    toggle.show();
    // The spy is in place before either click, so the count of 1 also proves that the click on the
    // title sent no signal.
    QSignalSpy toggled(&toggle, &SettingsToggle::toggled);
    QTest::mouseClick(toggle.titleLabel(), Qt::LeftButton);
    EXPECT_FALSE(toggle.isOn());
    QTest::mouseClick(toggle.toggle(), Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggle.toggle()->accessibleName(), QStringLiteral("Pin Panel"));
}

// A row's and a group's info symbols take the pointer and come next when Tab moves on; either way
// they show their help.
TEST(SettingsRowTest, InfoSymbolsShowTheirHelpOnHoverAndOnKeyboardFocus) {
    // Stands in for real time: the tooltip delays pass only when advance is called, so the test
    // does not have to sleep.
    ManualClock clock;
    QWidget window;
    window.resize(500, 300);
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    layout->addWidget(before);
    auto* group = new SettingsGroup(std::nullopt, QStringLiteral("Group help"), std::nullopt);
    auto* row = new SettingsRow(QStringLiteral("Key"), std::nullopt, std::nullopt, QStringLiteral("Row help"), false,
                                nullptr);
    group->addEntry(row);
    layout->addWidget(group);
    vaskTooltipBoard(&window);
    window.show();
    // Keyboard focus belongs to the active window, so the window is activated before the Tab
    // presses further down.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    for (SettingsSymbol* symbol : {group->infoSymbol(), row->infoSymbol()}) {
        ASSERT_NE(symbol, nullptr);
        SCOPED_TRACE(symbol->accessibleName().toStdString());
        GlassTooltipEmitter* emitter = GlassTooltipEmitter::of(symbol);
        ASSERT_NE(emitter, nullptr);
        const QPoint centre = symbol->mapTo(&window, symbol->rect().center());
        // childAt returns the topmost child at a point. A label or overlay lying over the symbol
        // would be returned instead and would take the hover.
        EXPECT_EQ(window.childAt(centre), symbol) << "the pointer reaches it";
        enter(symbol);
        clock.advance(600);
        EXPECT_TRUE(emitter->isShown()) << "on hover";
        leave(symbol);
        // The first symbol's tip has to be gone before the next round, or the second check could
        // start with a tip still open.
        clock.advance(180);
        EXPECT_FALSE(emitter->isShown());
    }

    // Starts from the field above the group, so the next two stops in the tab order should be the
    // group's symbol and then the row's.
    before->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    for (int press = 0; press < 2; ++press) {
        // The key goes to whatever holds the focus now, so the second press moves on from the
        // first symbol and not from the line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        clock.advance(600);
        reached << QApplication::focusWidget();
        GlassTooltipEmitter* emitter = GlassTooltipEmitter::of(QApplication::focusWidget());
        ASSERT_NE(emitter, nullptr);
        EXPECT_TRUE(emitter->isShown()) << "on keyboard focus";
    }
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(reached, (QList<QWidget*>{group->infoSymbol(), row->infoSymbol()}));
}

// A message that comes under the first row's title (a refused shortcut) grows the row downwards:
// the card stays where it was, whatever the control beside the title.
TEST(SettingsPageTest, ADetailUnderTheFirstRowDoesNotMoveTheCard) {
    // The top padding depends on the first row's height. If the grown height were used, a row
    // going from 44 to 60 would pull the card up from 52 to 44.
    struct Case {
        const char* name;
        int controlHeight;
    };
    for (const Case& c : {Case{"no control", 0}, Case{"a control taller than the title", 28}}) {
        SCOPED_TRACE(c.name);
        QWidget shell;
        shell.resize(500, 400);
        SettingsContext::setTopInset(&shell, 52);
        auto* page = new SettingsPage(&shell);
        page->resize(500, 400);
        auto* group = new SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
        QWidget* control = nullptr;
        if (c.controlHeight > 0) {
            control = new QWidget;
            control->setFixedSize(120, c.controlHeight);
        }
        auto* first = new SettingsRow(QStringLiteral("First"), std::nullopt, std::nullopt, std::nullopt, false, control);
        group->addEntry(first);
        group->addEntry(plainRow(QStringLiteral("Second")));
        page->addGroup(group);
        shell.show();
        QApplication::processEvents();
        // Taken in the page's coordinates once the layout has settled; both later positions are
        // compared with it.
        const int cardTop = group->mapTo(page, QPoint(0, 0)).y();

        first->setDetail(QStringLiteral("Ctrl+1 is already the shortcut of Translate Clipboard."));
        QApplication::processEvents();
        // Makes sure the detail really made the row taller. Without growth, the position check
        // below would pass and prove nothing.
        ASSERT_GT(first->height(), SettingsRow::kMinimumHeight);
        EXPECT_EQ(group->mapTo(page, QPoint(0, 0)).y(), cardTop);

        // Taking the message away must not move the card either, so the padding has to hold in
        // both directions.
        first->setDetail(std::nullopt);
        QApplication::processEvents();
        EXPECT_EQ(group->mapTo(page, QPoint(0, 0)).y(), cardTop);
    }
}

/*
 * Checks the status icon, the menu and the settings entry of a menu controller built over a
 * fixture's application state. The tests find an item by its translated title, trigger it, and
 * read the result from the state, the fakes or the menu itself. The update status comes from a
 * scripted checker and passes through the updater into the menu, so those tests run the event loop
 * before reading the title. The recent submenu has to be filled by hand before it is read.
 * Language and user defaults are shared by the process, so they are put back around each test.
 */
#include "../state/AppStateFixture.h"

#include "app/FakeUpdateChecker.h"
#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "kit/colors/Contrast.h"
#include "kit/settings/LiteralTitle.h"
#include "menubar/MenuBarController.h"
#include "menubar/UpdaterController.h"
#include "platform/Appearance.h"
#include "state/ShortcutNames.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <QMenu>
#include <QPalette>

#include <algorithm>
#include <string>

namespace vontel::test {
namespace {

using menubar::MenuBarController;
using menubar::UpdaterController;

class MenuBarControllerTest : public AppStateFixture {
protected:
    // The stored defaults are emptied before the two controllers are built, so neither starts from
    // values an earlier test left behind.
    MenuBarControllerTest() {
        UserDefaults::open()->clear();
        UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        updaterServices.openSettings = [this] { return openSettings(); };
        // Delayed work is dropped rather than run, so no timed update work can fire in the middle
        // of a test.
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<UpdaterController>(std::move(updaterServices));
        // A quit request only raises a counter; really quitting would end the test program.
        controller = std::make_unique<MenuBarController>(
            state(), *updater, MenuBarController::Services{.shortcuts = &shortcuts, .quit = [this] { ++quits; }});
    }
    // This body runs before the members are destroyed, so the controller still exists while the
    // language goes back to English. Without the reset, a test that switched language would leave
    // it switched for the next one.
    ~MenuBarControllerTest() override {
        Localization::apply(AppLanguage::en);
        UserDefaults::open()->clear();
    }

    // The menu's items without separators.
    QList<QAction*> items() const {
        QList<QAction*> list;
        for (QAction* action : controller->menu()->actions()) {
            if (!action->isSeparator())
                list << action;
        }
        return list;
    }
    // The key is translated at the time of the call, so after a language change an item is found
    // only if its title was rebuilt. A key that matches no title gives nullptr, which callers that
    // use the result directly must rule out.
    QAction* item(const char* key) const {
        for (QAction* action : items()) {
            if (action->text() == L(QString::fromLatin1(key)))
                return action;
        }
        return nullptr;
    }
    // The submenu is filled explicitly because no test opens it. The returned list is a snapshot,
    // so call this again after the history changes.
    QList<QAction*> recentItems() {
        controller->fillRecentMenu();
        return controller->recentMenu()->actions();
    }
    // The flag picks which alternative the payload holds: a translation with a fixed text, or a
    // result built from the original text.
    HistoryEntry entry(const QString& text, bool translation, QDateTime at) {
        HistoryEntry e;
        e.id = QUuid::createUuid();
        e.originalText = text;
        e.createdAt = at;
        if (translation)
            e.payload = HistoryEntry::Translation{QStringLiteral("Hallo")};
        else
            e.payload = result(text);
        return e;
    }
    // Only the text and the payload are handed on. The id and time made by entry() stay behind, so
    // a test that needs the id must read it from state().history().
    void record(const QString& text, bool translation) {
        const HistoryEntry e = entry(text, translation, now);
        state().recordHistory(std::nullopt, e.originalText, {}, e.payload);
    }

    // The order matters: the updater holds a pointer to the checker and the controller is given
    // the updater, so destruction in reverse order takes the users down first.
    FakeUpdateChecker checker;
    std::unique_ptr<UpdaterController> updater;
    std::unique_ptr<MenuBarController> controller;
    int quits = 0;
};

namespace {

// The share of the icon's rows whose left and right edges stand out from the panel behind them
// (3:1, as for graphics): its outline can be seen.
double edgeShown(const QIcon& icon, int side, const QColor& panel) {
    // Two images are kept: drawn still has its transparency and tells where the icon begins, while
    // shown is the icon painted over the panel and gives the colours that are really seen.
    const QImage drawn = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(side, side, QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(0, 0, drawn);
    painter.end();
    // Positions outside the image count as not standing out, so the neighbours left + 1 and right
    // - 1 can be asked for without a check of their own.
    const auto stands = [&](int x, int y) {
        return x >= 0 && x < side && kit::contrastRatio(shown.pixelColor(x, y), panel) >= 3.0;
    };
    int rows = 0;
    int shownRows = 0;
    // Only the middle half of the height is measured: at side 22, 22 / 4 is 5, so rows 5 to 16 are
    // read.
    for (int y = side / 4; y < side - side / 4; ++y) {
        int left = 0;
        // A pixel belongs to the icon from half opacity up, which passes over the faint outer
        // pixels of a smoothed edge.
        while (left < side && qAlpha(drawn.pixel(left, y)) < 128)
            ++left;
        int right = side - 1;
        while (right >= 0 && qAlpha(drawn.pixel(right, y)) < 128)
            --right;
        // An empty row ends with left at side and right at -1, and a row one pixel wide with both
        // equal. Neither has two edges to judge, so they stay out of the share.
        if (left >= right)
            continue;
        ++rows;
        // The pixel next to the edge may stand in for it, since the outermost one can be blended
        // with the panel. Both sides must pass for the row to count.
        shownRows += (stands(left, y) || stands(left + 1, y)) && (stands(right, y) || stands(right - 1, y));
    }
    // An icon with no measurable row scores 0 and so fails the caller's threshold instead of
    // dividing by zero.
    return rows == 0 ? 0 : double(shownRows) / rows;
}

} // namespace

// Two appearances, eight sizes and five panels make 80 checks. At side 16 at most 8 rows are
// measured, so one bad row gives 7 / 8 = 0.875 and already fails; at side 48, two bad rows of 24
// still pass with about 0.917.
TEST(StatusIconTest, ReadsOnLightAndDarkPanelsAndFollowsTheDesktopsSetting) {
    // Panels of every kind: a dark top bar under a light theme as much as a light one under a dark theme.
    const QColor panels[] = {QColor(0x1d, 0x1d, 0x1d), QColor(0x30, 0x30, 0x38), QColor(0xf6, 0xf5, 0xf4),
                             QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80)};
    for (const auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        const QIcon icon = MenuBarController::statusIcon(appearance);
        // The sizes trays ask for at scale 1 and 2, and in between.
        for (int side : {16, 20, 22, 24, 32, 40, 44, 48}) {
            for (const QColor& panel : panels) {
                SCOPED_TRACE(panel.name().toStdString() + " at " + std::to_string(side));
                EXPECT_GE(edgeShown(icon, side, panel), 0.9);
            }
        }
    }
    // The panel checks alone would also pass if one icon were returned for both appearances.
    EXPECT_NE(MenuBarController::statusIcon(platform::Appearance::light).pixmap(22).toImage(),
              MenuBarController::statusIcon(platform::Appearance::dark).pixmap(22).toImage());
}

TEST_F(MenuBarControllerTest, ItemsInOrderWithTheirKeyEquivalents) {
    const QList<QAction*> all = controller->menu()->actions();
    QStringList shape;
    for (QAction* action : all)
        shape << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(shape, (QStringList{L("menu.translateClipboard"), L("menu.quickTranslate"), L("menu.grammarCheck"),
                                  L("menu.translateSelection"), L("menu.checkSelected"), "---", L("menu.openRecent"),
                                  "---", L("updater.menu.check"), L("menu.settings"), L("menu.quit")}));
    QStringList keys;
    for (QAction* action : items())
        keys << action->shortcut().toString(QKeySequence::PortableText);
    // Separators are left out here, so the empty strings belong to the recent submenu and the
    // update item, which have no shortcut. Portable text keeps the key names independent of the
    // interface language.
    EXPECT_EQ(keys, (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+Alt+T", "Ctrl+Shift+G", "", "", "Ctrl+,",
                                 "Ctrl+Q"}));
    // The first five items are the tools above the first separator.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(items()[i]->icon().isNull()) << i;
    EXPECT_EQ(item("menu.openRecent")->menu(), controller->recentMenu());
    EXPECT_TRUE(item("updater.menu.check")->isEnabled());
}

TEST_F(MenuBarControllerTest, ToolItemsRunTheirActions) {
    item("menu.quickTranslate")->trigger();
    // The fixture's pointer is tested with ASSERT because the next line reads through it; an
    // EXPECT would go on and crash.
    ASSERT_NE(panelModel, nullptr);
    EXPECT_EQ(panelModel->mode, ToolPanelMode::translation);
    item("menu.grammarCheck")->trigger();
    EXPECT_EQ(panelModel->mode, ToolPanelMode::grammar);
    ASSERT_NE(popup, nullptr);
    // The second tool shows the popup again, so two triggers give two shows.
    EXPECT_EQ(popup->shows.size(), 2u);
    item("menu.quit")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarControllerTest, HistoryTitles) {
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30));
    const QString gap = QStringLiteral("   ");
    // One visible character made of three emoji and two joiners, which is 8 UTF-16 units. Counted
    // by units, 43 letters plus this would be 51 and would be cut.
    const QString family = QStringLiteral("👨‍👩‍👧");
    struct Case {
        const char* name;
        QString text;
        QString preview;
    };
    // The limit is 44 visible characters: 44 stay whole, while 45 become 44 plus an ellipsis. A
    // doubled ampersand is how Qt menus show a single one.
    const std::vector<Case> cases = {
        {"44 characters whole", QString(44, 'a'), QString(44, 'a')},
        {"45 characters cut to 44 and an ellipsis", QString(45, 'b'), QString(44, 'b') + QChar(0x2026)},
        {"lines joined, ends trimmed before counting", "  first\nsecond  \n", "first second"},
        {"an emoji cluster counts once", QString(43, 'c') + family, QString(43, 'c') + family},
        {"clusters cut whole", QString(43, 'd') + family + family, QString(43, 'd') + family + QChar(0x2026)},
        {"ampersands shown, not taken as mnemonics", "Q&A", "Q&&A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryEntry e = entry(c.text, false, at);
        EXPECT_EQ(MenuBarController::historyTitle(e), e.timeLabel() + gap + c.preview);
    }
}

TEST_F(MenuBarControllerTest, RecentSubmenuNewestFirstAndClearing) {
    QList<QAction*> recent = recentItems();
    // An empty history still gives one item, a disabled placeholder, with neither separator nor
    // clear item.
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), L("menu.noRecent"));
    EXPECT_FALSE(recent[0]->isEnabled());

    record("older grammar", false);
    record("newer translation", true);
    recent = recentItems();
    // Two entries, a separator and the clear item.
    ASSERT_EQ(recent.size(), 4);
    EXPECT_TRUE(recent[0]->text().endsWith("newer translation"));
    EXPECT_TRUE(recent[1]->text().endsWith("older grammar"));
    EXPECT_TRUE(recent[2]->isSeparator());
    EXPECT_EQ(recent[3]->text(), L("menu.clearHistory"));
    EXPECT_FALSE(recent[0]->icon().isNull());

    recent[1]->trigger();
    EXPECT_EQ(state().originalText(), "older grammar");
    // The submenu and the history share the newest-first order, so item 1 must open entry 1.
    EXPECT_EQ(state().activeHistoryID(), state().history()[1].id);

    // An entry that has left the history meanwhile does nothing.
    const int shows = int(popup->shows.size());
    // A well-formed id that matches no entry, followed below by data that is no id at all. Both
    // must return without another popup.
    QAction stale;
    stale.setData(QUuid::createUuid());
    controller->openHistoryEntry(&stale);
    QAction notAnId;
    notAnId.setData(QStringLiteral("nonsense"));
    controller->openHistoryEntry(&notAnId);
    EXPECT_EQ(int(popup->shows.size()), shows);

    recent[3]->trigger();
    EXPECT_TRUE(state().history().isEmpty());
    // Opening the older entry had set the active id; clearing must drop it too, or it would point
    // at an entry that is gone.
    EXPECT_FALSE(state().activeHistoryID());
    recent = recentItems();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), L("menu.noRecent"));
}

TEST_F(MenuBarControllerTest, DisabledItemsAreDrawnOnceOnADarkMenu) {
    // With an empty history the disabled placeholder is the first item, and it is the one measured
    // below.
    ASSERT_FALSE(recentItems().front()->isEnabled());
    QMenu* menu = controller->recentMenu();
    QPalette dark = menu->palette();
    const QColor disabledText(0x62, 0x60, 0x5b);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x19, 0x19, 0x18));
        dark.setColor(group, QPalette::Base, QColor(0x11, 0x11, 0x10));
        // White is given to the role styles use for the embossed copy of disabled text, so such a
        // copy would show up as near-white pixels.
        dark.setColor(group, QPalette::Light, Qt::white);
    }
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, disabledText);
    menu->setPalette(dark);
    // The menu is never shown, so it gets its size here before it is rendered and the item's
    // rectangle is read.
    menu->resize(menu->sizeHint());
    const QImage image = menu->grab().toImage();
    const QRect item = menu->actionGeometry(menu->actions().front());
    // The item's text in its one colour: nothing brighter beside it, as a copy in the light colour would be.
    int brightest = 0;
    // The item's rectangle is in widget units while the grabbed image may have more pixels: at a
    // scale of 2, x = 10 reads pixel 20.
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x * image.width() / menu->width(),
                                                              y * image.height() / menu->height())));
    }
    // The text colour has a grey value of 95, so the brightest pixel must lie between 80 and 103.
    // The backgrounds, at 24 and 16, cannot reach that without text, and white would overshoot it.
    EXPECT_GT(brightest, qGray(disabledText.rgb()) - 16) << "the item's text is drawn";
    EXPECT_LE(brightest, qGray(disabledText.rgb()) + 8);
}

TEST_F(MenuBarControllerTest, LanguageChangeRebuildsTheTitlesKeepingTheShortcuts) {
    const QString english = L("menu.settings");
    Localization::apply(AppLanguage::zhHans);
    QCoreApplication::processEvents();
    // If both languages had the same title, finding the item below would prove nothing about a
    // rebuild.
    ASSERT_NE(L("menu.settings"), english);
    ASSERT_NE(item("menu.settings"), nullptr);
    ASSERT_NE(item("menu.translateClipboard"), nullptr);
    EXPECT_EQ(item("menu.translateClipboard")->shortcut().toString(QKeySequence::PortableText), "Ctrl+1");
    EXPECT_NE(item("updater.menu.check"), nullptr);
    EXPECT_EQ(recentItems().first()->text(), L("menu.noRecent"));
}

TEST_F(MenuBarControllerTest, KeyEquivalentsFollowTheRegistry) {
    shortcuts.setShortcut(ShortcutNames::openGrammar(), platform::Shortcut(Qt::Key_F6, Qt::ShiftModifier));
    EXPECT_EQ(item("menu.grammarCheck")->shortcut().toString(QKeySequence::PortableText), "Shift+F6");
    // Setting no shortcut is different from resetting: the first leaves the item without a key,
    // the second brings back the default Ctrl+3.
    shortcuts.setShortcut(ShortcutNames::openGrammar(), std::nullopt);
    EXPECT_TRUE(item("menu.grammarCheck")->shortcut().isEmpty());
    shortcuts.reset({ShortcutNames::openGrammar()});
    EXPECT_EQ(item("menu.grammarCheck")->shortcut().toString(QKeySequence::PortableText), "Ctrl+3");
}

TEST_F(MenuBarControllerTest, UpdateItemFollowsTheStatus) {
    item("updater.menu.check")->trigger();
    EXPECT_EQ(checker.userChecks, 1);
    QCoreApplication::processEvents();
    // The action is held by pointer because its title changes with the status, so a search by the
    // original title would miss it. The same action is expected to be reused throughout.
    QAction* update = controller->updateItem();
    EXPECT_EQ(update->text(), L("updater.menu.checking"));
    EXPECT_FALSE(update->isEnabled());

    checker.finishFound("2.0 R&D");
    QCoreApplication::processEvents();
    EXPECT_EQ(update->text(), kit::menuItemText(L("updater.menu.updateTo", "2.0 R&D")));
    // The comparison above would also hold if menuItemText() changed nothing, so the doubled
    // ampersand is checked on its own.
    EXPECT_TRUE(update->text().contains("R&&D"));
    EXPECT_TRUE(update->isEnabled());

    checker.finishFailed("offline");
    QCoreApplication::processEvents();
    // A failed check withdraws the offered version and leaves an enabled item to try again.
    EXPECT_EQ(update->text(), L("updater.menu.check"));
    EXPECT_TRUE(update->isEnabled());
}

TEST_F(MenuBarControllerTest, SettingsCreatesTheControllerOnceAndShowsItEachTime) {
    item("menu.settings")->trigger();
    FakeSettingsWindowController* first = settingsWindow;
    ASSERT_NE(first, nullptr);
    item("menu.settings")->trigger();
    // The first window controller must be reused: two triggers give one object with two shows, and
    // the first show names no pane.
    EXPECT_EQ(settingsWindow, first);
    EXPECT_EQ(first->shownPanes.size(), 2u);
    EXPECT_FALSE(first->shownPanes[0].has_value());
}

} // namespace
} // namespace vontel::test

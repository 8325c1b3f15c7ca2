/*
 * Checks the settings window from its controller down to single panes. The fixture builds an
 * updater over a fake checker and passes it, with the shared shortcuts and accessibility client,
 * to controllers and pane factories through services(). Some tests open a real window through a
 * controller, others make a pane directly, and nearly all of them read the outcome from the
 * widgets a user would see. Where a change reaches the widgets through the language menu or the
 * fake checker, the event loop is run before the result is read.
 */
#include "app/FakeUpdateChecker.h"
#include "PaneFixture.h"

#include "kit/settings/SettingsAboutView.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsToggle.h"
#include "kit/settings/SettingsWindow.h"
#include "menubar/AboutPane.h"
#include "menubar/GeneralPane.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/UpdaterController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QPointer>
#include <QMenu>
#include <QTest>

#include <algorithm>

namespace vontel::test {
namespace {

using menubar::SettingsWindowController;
using menubar::UpdaterController;

// services() hands out raw pointers, so the fixture's updater and checker have to outlive the
// controllers and panes. Those are locals of the test bodies and go before the fixture does.
class SettingsWindowControllerTest : public PaneFixture {
protected:
    SettingsWindowControllerTest() {
        UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        // The updater gets its settings from the same call the tests read through, so a key it
        // wrote would show up when a test compares allKeys().
        updaterServices.openSettings = [this] { return settings(); };
        // Takes the delay and the callback and never runs it: work the updater puts off does not
        // start by itself during a test.
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<UpdaterController>(std::move(updaterServices));
    }

    menubar::SettingsServices services() {
        return {.shortcuts = &shortcuts, .accessibility = &accessibilityClient, .updater = updater.get()};
    }

    FakeUpdateChecker checker;
    // Declared after checker, so destroyed before it; the updater holds a pointer to the checker.
    std::unique_ptr<UpdaterController> updater;
};

TEST_F(SettingsWindowControllerTest, FourPanesInOrderWithTheirSymbols) {
    const QList<kit::SettingsPane> panes = SettingsWindowController::panes(state(), services());
    QStringList ids, symbols, titles;
    for (const kit::SettingsPane& pane : panes) {
        ids << pane.id;
        symbols << pane.icon.symbolName();
        titles << pane.title;
        EXPECT_TRUE(kit::SettingsSymbol::isKnown(pane.icon.symbolName())) << pane.icon.symbolName().toStdString();
    }
    // The rows' and buttons' symbols of the panes, too.
    for (const char* name : {"globe", "text.bubble", "accessibility", "key", "cpu", "info.circle", "questionmark.circle",
                             "arrow.counterclockwise", "xmark", "doc.on.clipboard", "character.bubble",
                             "checkmark.circle", "character.cursor.ibeam", "text.badge.checkmark",
                             "list.bullet.rectangle", "at"})
        EXPECT_TRUE(kit::SettingsSymbol::isKnown(name)) << name;
    // The order is part of the contract: the general pane's own test below takes the first entry.
    EXPECT_EQ(ids, (QStringList{"general", "provider", "shortcuts", "about"}));
    EXPECT_EQ(symbols, (QStringList{"gearshape", "sparkles", "keyboard", "info.circle"}));
    EXPECT_EQ(titles, (QStringList{L("settings.tab.general"), L("settings.tab.provider"), L("settings.tab.shortcuts"),
                                   L("settings.tab.about")}));
}

// The factory runs on the first openSettings() only. The second call has to bring back the same
// window, with the pane chosen in between still selected.
TEST_F(SettingsWindowControllerTest, TheStateCreatesOneControllerAndShowsTheSameWindow) {
    int made = 0;
    // A borrowed look at the controller that the state owns, valid only while appState lives. It
    // is declared before appState because the factory writes to it by reference.
    SettingsWindowController* controller = nullptr;
    AppState::Services appServices;
    appServices.openSettings = [this] { return settings(); };
    appServices.keyStore = &keyStore;
    appServices.makeSettingsController = [&](AppState& s) {
        ++made;
        auto owned = std::make_unique<SettingsWindowController>(s, services());
        controller = owned.get();
        return owned;
    };
    AppState appState(std::move(appServices));
    appState.openSettings();
    ASSERT_NE(controller, nullptr);
    QWidget* window = controller->window().window();
    EXPECT_TRUE(window->isVisible());
    // Chosen between the two calls, so that a window merely shown again can be told from one that
    // was reset.
    controller->window().setSelection(QStringLiteral("shortcuts"));
    appState.openSettings();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(controller->window().window(), window);
    EXPECT_EQ(controller->window().selection(), QStringLiteral("shortcuts"));
    EXPECT_EQ(controller->window().frameKey(), QStringLiteral("NSWindow Frame Vontel.Settings"));
}

TEST_F(SettingsWindowControllerTest, ALanguageChangeRetitlesThePanesAndKeepsTheSelection) {
    // Read before the change, because L() answers in the language in force when it is called.
    const QString english = L("settings.tab.general");
    SettingsWindowController controller(state(), services());
    controller.showWindow(QStringLiteral("general"));
    // Turns null when the pane is deleted. The last check uses that to prove the pane was replaced
    // by a new one, not retitled in place.
    QPointer<menubar::GeneralPane> general = qobject_cast<menubar::GeneralPane*>(controller.window().shell()->currentContent());
    ASSERT_NE(general, nullptr);
    general->languageMenu()->setSelection("zh-Hans");
    // The new panes need not be there when setSelection() returns. qWait also delivers deferred
    // deletes, which the old pane may need in order to go.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.window().selection(), QStringLiteral("general"));
    QStringList titles;
    for (const kit::SettingsPane& pane : controller.window().shell()->panes())
        titles << pane.title;
    // This alone would also hold if neither the language nor the titles had changed; the
    // comparison with the English title below rules that out.
    EXPECT_EQ(titles.first(), L("settings.tab.general"));
    EXPECT_EQ(Localization::effectiveCode(), "zh-Hans");
    EXPECT_NE(titles.first(), english);
    auto* rebuilt = qobject_cast<menubar::GeneralPane*>(controller.window().shell()->currentContent());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(general.isNull());
}

TEST_F(SettingsWindowControllerTest, AboutButtonFollowsTheUpdateStatusOnTheSamePage) {
    menubar::AboutPane pane(updater.get());
    // Kept low so that the page is taller than its view and has to scroll.
    pane.resize(500, 150);
    pane.show();
    QPointer<kit::SettingsAboutView> page = pane.page();
    // Looks the button up anew at each call, so it would find a replacement if the page made one.
    // The pointer kept in first tells the two apart.
    const auto button = [&] {
        const auto buttons = pane.page()->findChildren<kit::SettingsButton*>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    };
    ASSERT_NE(button(), nullptr);
    QPointer<kit::SettingsButton> first = button();
    EXPECT_EQ(button()->text(), L("updater.menu.check"));
    EXPECT_FALSE(button()->isBusy());
    // The reader has scrolled down to the update row.
    QScrollBar* scroll = pane.page()->verticalScrollBar();
    // With nothing to scroll the value would stay 0 and the position checks at the end would mean
    // nothing.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    const int scrolled = scroll->value();

    button()->click();
    EXPECT_EQ(checker.userChecks, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(button()->text(), L("about.checking"));
    EXPECT_TRUE(button()->isBusy());

    checker.finishFound("2.0");
    QCoreApplication::processEvents();
    EXPECT_EQ(button()->text(), L("settings.general.installUpdate"));
    EXPECT_FALSE(button()->isBusy());

    // No new check is started here: the failure follows straight on the found update, and the
    // button must go from installing back to checking.
    checker.finishFailed("offline");
    QCoreApplication::processEvents();
    EXPECT_EQ(button()->text(), L("updater.menu.check"));

    // Three statuses later it is still the page and the button the reader was looking at.
    EXPECT_EQ(pane.page(), page.data());
    EXPECT_EQ(button(), first.data());
    // Shorter status lines may shorten the page, never send the reader back to its top.
    EXPECT_EQ(scroll->value(), std::min(scrolled, scroll->maximum()));
    // The line above would also accept 0 if the page had shrunk until it fitted; this one insists
    // that the reader is still below the top.
    EXPECT_GT(scroll->value(), 0);
    bool statusShown = false;
    // Searches every label of the page, so the test does not depend on which one carries the
    // failure's message.
    for (QLabel* label : pane.page()->findChildren<QLabel*>())
        statusShown = statusShown || label->text().contains(QStringLiteral("offline"));
    EXPECT_TRUE(statusShown);
}

TEST_F(SettingsWindowControllerTest, GeneralPaneHasItsThreeRowsAndLeavesAutomaticChecksToTheUpdater) {
    // Taken before the pane exists. Equal keys afterwards show that building and showing it stored
    // nothing new, not even a default for the automatic checks.
    const QStringList before = settings()->allKeys();
    // The factory's widget has no parent here, so the test owns it.
    std::unique_ptr<QWidget> pane(SettingsWindowController::panes(state(), services()).front().content());
    pane->show();
    const auto* general = qobject_cast<menubar::GeneralPane*>(pane.get());
    ASSERT_NE(general, nullptr);
    // Language, scene and permission; no switch for the automatic checks, which only the updater keeps.
    EXPECT_EQ(general->findChildren<kit::SettingsRow*>().size(), 3);
    EXPECT_TRUE(general->findChildren<kit::SettingsToggle*>().isEmpty());
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_EQ(settings()->allKeys(), before);
}

TEST_F(SettingsWindowControllerTest, AboutShowsOnlyTheAddressesTheBuildWasGiven) {
    using Addresses = menubar::AboutPane::Addresses;
    // Only a full https address passes, and passes unchanged; an empty one, plain http and one
    // without a scheme all become an empty URL.
    EXPECT_TRUE(Addresses::accepted(QString()).isEmpty());
    EXPECT_TRUE(Addresses::accepted(QStringLiteral("http://vontel.example")).isEmpty());
    EXPECT_TRUE(Addresses::accepted(QStringLiteral("vontel.example/changelog")).isEmpty());
    EXPECT_EQ(Addresses::accepted(QStringLiteral("https://vontel.example/")), QUrl("https://vontel.example/"));

    // The default build is given none: no links, no products, no guessed address anywhere.
    const Addresses none = Addresses::ofThisBuild();
    EXPECT_TRUE(menubar::AboutPane::links(none).isEmpty());
    EXPECT_TRUE(menubar::AboutPane::moreProducts(none).isEmpty());
    menubar::AboutPane bare(updater.get(), none);
    EXPECT_TRUE(bare.page()->findChildren<kit::SettingsLinkRow*>().isEmpty());

    Addresses some;
    some.homePage = QUrl("https://vontel.example/app/");
    // Products have no pictures in this build: an address alone does not make a row.
    some.products[0] = QUrl("https://pervix.example");
    struct Case {
        AppLanguage language;
        QString changelogPath;
    };
    for (const Case& c : {Case{AppLanguage::en, "/app/changelog"}, Case{AppLanguage::zhHans, "/app/zh/changelog"},
                          Case{AppLanguage::zhHant, "/app/zh/changelog"}}) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        // Set before links() is called, because the changelog's path depends on the language at
        // that moment.
        Localization::apply(c.language);
        const auto links = menubar::AboutPane::links(some);
        // One home page gives two links: itself and the changelog below it. From /app/ English
        // gets /app/changelog, and both kinds of Chinese get /app/zh/changelog.
        ASSERT_EQ(links.size(), 2);
        EXPECT_EQ(links[0].url, some.homePage);
        EXPECT_EQ(links[1].url.host(), "vontel.example");
        EXPECT_EQ(links[1].url.path(), c.changelogPath);
        EXPECT_TRUE(menubar::AboutPane::moreProducts(some).isEmpty());
    }

    Addresses profileOnly;
    profileOnly.profilePage = QUrl("https://social.example/@vontel");
    // Without a home page there is no changelog link either, so the profile stands alone. The
    // language is still the loop's last one, Traditional Chinese, and L() below answers in the
    // same.
    const auto links = menubar::AboutPane::links(profileOnly);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].title, L("about.follow"));
    EXPECT_EQ(links[0].url, profileOnly.profilePage);
}

} // namespace
} // namespace vontel::test

/*
 * Exercises the general settings pane: its language menu, its writing scene menu and the row that
 * shows the accessibility permission. The tests set up the stores and the fake accessibility
 * object first, then build the pane, act on its controls and read back stores, signals and visible
 * texts. The language is kept in UserDefaults and the scene in settings(). Time moves by hand
 * through the fixture's clock, so polling can be checked to the millisecond.
 */
#include "PaneFixture.h"

#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsRow.h"
#include "menubar/GeneralPane.h"
#include "widgets/theme/PhIcon.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace vontel::test {
namespace {

class GeneralPaneTest : public PaneFixture {
protected:
    // Each call replaces the previous pane, so a reference from an earlier call dangles
    // afterwards. The new pane is built before the old one is destroyed, and the events are
    // processed so that the pane is really shown when the test goes on.
    menubar::GeneralPane& shownPane() {
        m_pane = std::make_unique<menubar::GeneralPane>(state(), &accessibilityClient);
        m_pane->resize(520, 400);
        m_pane->show();
        QCoreApplication::processEvents();
        return *m_pane;
    }
    // The trust is read off the main thread and comes back through the event loop.
    void advance(std::chrono::milliseconds by) {
        // The clock has to move first: a poll that falls due in this step delivers its result
        // through the events processed next.
        clock.advance(by);
        QCoreApplication::processEvents();
    }

    // Destroyed before the PaneFixture base, whose state and accessibility client the pane was
    // given.
    std::unique_ptr<menubar::GeneralPane> m_pane;
};

TEST_F(GeneralPaneTest, OpeningShowsTheStoredChoicesAndWritesNothing) {
    struct Case {
        const char* name;
        std::optional<QString> storedLanguage;
        std::optional<QString> storedScene;
        QString shownLanguage;
        QString shownScene;
    };
    // An unknown stored value is shown as the default, system or neutral, just as if nothing were
    // stored, and its key stays in the store.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, std::nullopt, "system", "neutral"},
        {"unknown values", "klingon", "shouting", "system", "neutral"},
        {"stored values", "zh-Hant", "formal", "zh-Hant", "formal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stores are emptied so that no case sees the values of the one before it.
        clearUserDefaults();
        settings()->clear();
        if (c.storedLanguage)
            UserDefaults::open()->setValue("appLanguage", *c.storedLanguage);
        if (c.storedScene)
            settings()->setValue("writing_scene", *c.storedScene);
        // Taken after the case has stored its values, so a difference later on comes from the
        // pane.
        const QStringList userKeysBefore = UserDefaults::open()->allKeys();
        const QStringList stateKeysBefore = settings()->allKeys();
        // Created before the pane, so a language change during construction would be counted too.
        QSignalSpy languageChanges(&L10n::shared(), &L10n::changed);

        menubar::GeneralPane& pane = shownPane();
        // Long enough to include a poll of the permission, which must not write anything either.
        advance(2s);

        EXPECT_EQ(pane.languageMenu()->selection().toString(), c.shownLanguage);
        EXPECT_EQ(pane.sceneMenu()->selection().toString(), c.shownScene);
        EXPECT_EQ(UserDefaults::open()->allKeys(), userKeysBefore);
        EXPECT_EQ(settings()->allKeys(), stateKeysBefore);
        EXPECT_EQ(languageChanges.count(), 0);
    }
    clearUserDefaults();
    menubar::GeneralPane& pane = shownPane();
    EXPECT_EQ(pane.languageMenu()->text(), L("settings.language.system"));
}

TEST_F(GeneralPaneTest, ChoosingALanguageAppliesItAndTheSameOneChangesNothing) {
    menubar::GeneralPane& pane = shownPane();
    QSignalSpy languageChanges(&L10n::shared(), &L10n::changed);

    pane.languageMenu()->setSelection("zh-Hans");
    EXPECT_EQ(UserDefaults::open()->value("appLanguage").toString(), "zh-Hans");
    EXPECT_EQ(Localization::effectiveCode(), "zh-Hans");
    EXPECT_EQ(languageChanges.count(), 1);

    // A pane built afterwards shows the stored choice; choosing it again posts nothing.
    menubar::GeneralPane& again = shownPane();
    // The first pane is gone by now, so its reference must not be used from here on.
    again.languageMenu()->setSelection("en");
    again.languageMenu()->setSelection("zh-Hans");
    // One change came from the first pane, then en and zh-Hans add one each, which makes three.
    EXPECT_EQ(languageChanges.count(), 3);
    // This language is already in effect, so applying it directly must not signal a fourth change.
    Localization::apply(AppLanguage::zhHans);
    EXPECT_EQ(languageChanges.count(), 3);
}

TEST_F(GeneralPaneTest, LanguageNamesStayInTheirOwnLanguage) {
    // Applied before the pane is built, so that its labels are created under the Chinese
    // interface.
    Localization::apply(AppLanguage::zhHans);
    menubar::GeneralPane& pane = shownPane();
    QStringList labels;
    for (const QVariant& option : pane.languageMenu()->options())
        labels << pane.languageMenu()->labelOf(option);
    EXPECT_EQ(labels, (QStringList{L("settings.language.system"), "English", "简体中文", "繁體中文"}));
    // The comparison above uses L() on both sides and would hold even if the lookup returned the
    // bare key; this line rules that out.
    EXPECT_NE(labels.first(), "settings.language.system");
}

TEST_F(GeneralPaneTest, SceneMenuStoresTheChoiceAndShowsNotesForCasualAndFormal) {
    menubar::GeneralPane& pane = shownPane();
    // The menu is opened before it is fetched, and its entries are then read in display order:
    // neutral, casual, formal.
    pane.sceneMenu()->popUp();
    QMenu* menu = pane.sceneMenu()->menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), L("settings.scene.neutral"));
    // An invalid property means that no note was set at all, as opposed to an empty one.
    EXPECT_FALSE(items[0]->property(kit::kSettingsMenuSubtitleProperty).isValid());
    EXPECT_EQ(items[1]->property(kit::kSettingsMenuSubtitleProperty).toString(), L("settings.scene.casual.note"));
    EXPECT_EQ(items[2]->property(kit::kSettingsMenuSubtitleProperty).toString(), L("settings.scene.formal.note"));
    QSignalSpy stateChanges(&state(), &AppState::changed);
    items[2]->trigger();
    menu->close();
    // The choice must reach both the store and the live state, with a single change signal for the
    // two.
    EXPECT_EQ(settings()->value("writing_scene").toString(), "formal");
    EXPECT_EQ(state().writingScene(), WritingScene::formal);
    EXPECT_EQ(stateChanges.count(), 1);
}

TEST_F(GeneralPaneTest, PermissionRowFollowsTheTrustPolledWhileShown) {
    // Set before the pane is built, because the row already shows the trust when the pane opens.
    accessibility.trusted = false;
    menubar::GeneralPane& pane = shownPane();
    EXPECT_EQ(pane.permissionRow()->title(), L("settings.permissions.required"));
    EXPECT_EQ(pane.permissionRow()->detail(), L("settings.permissions.help"));
    ASSERT_NE(pane.grantButton(), nullptr);

    accessibility.trusted = true;
    // Brackets the poll interval: nothing changes after 1999 ms, and the next millisecond
    // completes the 2 s.
    advance(1999ms);
    EXPECT_FALSE(pane.accessibilityEnabled());
    advance(1ms);
    EXPECT_TRUE(pane.accessibilityEnabled());
    EXPECT_EQ(pane.permissionRow()->title(), L("settings.permissions.granted"));
    EXPECT_FALSE(pane.permissionRow()->detail().has_value());
    // Once trust is granted the button is gone and an icon takes its place, so the button has to
    // be asked for again rather than kept as a pointer.
    EXPECT_EQ(pane.grantButton(), nullptr);
    EXPECT_NE(qobject_cast<widgets::PhIcon*>(pane.permissionRow()->control()), nullptr);

    // Revoked: back to required at the next poll.
    accessibility.trusted = false;
    advance(2s);
    EXPECT_FALSE(pane.accessibilityEnabled());

    // No poll while the pane is off screen.
    pane.hide();
    EXPECT_FALSE(pane.isPolling());
    // Counted after hiding. The 10 s that follow would hold five polls of a visible pane, so an
    // unchanged count shows that polling has stopped.
    const int asked = accessibility.trustCalls;
    advance(10s);
    EXPECT_EQ(accessibility.trustCalls, asked);
    pane.show();
    EXPECT_TRUE(pane.isPolling());
}

TEST_F(GeneralPaneTest, GrantAsksForTrustAndReadsItASecondLater) {
    accessibility.trusted = false;
    menubar::GeneralPane& pane = shownPane();
    // Shifts the click away from the regular poll. The read after the click is due at 500 + 1000 =
    // 1500 ms, before the poll at 2000 ms, so the change seen at the end cannot come from that
    // poll.
    advance(500ms);
    pane.grantButton()->click();
    EXPECT_EQ(accessibility.enableCalls, 1);
    // Trust is given only after the click, so a read made during the click would still have found
    // it missing.
    accessibility.trusted = true;
    advance(999ms);
    EXPECT_FALSE(pane.accessibilityEnabled());
    advance(1ms);
    EXPECT_TRUE(pane.accessibilityEnabled());
}

} // namespace
} // namespace vontel::test

// The settings window driven from the keyboard alone: where Tab goes, what the focused control
// shows, what accessibility is told, and which keys close the window.
#include "app/FakeUpdateChecker.h"
#include "PaneFixture.h"
#include "ProgramAppearance.h"

#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/style/FocusRing.h"
#include "kit/tooltip/GlassTooltipOverlay.h"
#include "menubar/ProviderPane.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/ShortcutRecorder.h"
#include "menubar/ShortcutsPane.h"
#include "menubar/UpdaterController.h"
#include "state/ShortcutNames.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace vontel::test {
namespace {

using menubar::SettingsWindowController;
using platform::Shortcut;

class SettingsKeyboardTest : public PaneFixture {
protected:
    SettingsKeyboardTest() {
        menubar::UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        updaterServices.openSettings = [this] { return settings(); };
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<menubar::UpdaterController>(std::move(updaterServices));
        controller = std::make_unique<SettingsWindowController>(
            state(), menubar::SettingsServices{.shortcuts = &shortcuts, .accessibility = &accessibilityClient,
                                               .updater = updater.get()});
    }

    kit::SettingsWindow& window() { return controller->window(); }

    void open(const QString& pane) {
        window().show(pane);
        QApplication::setActiveWindow(window().window());
        window().shell()->sidebarRows().first()->setFocus(Qt::MouseFocusReason);
    }

    // A key as the user presses it: to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window().window();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    // Every stop of the Tab chain from the first sidebar row round to it again.
    QList<QWidget*> tabStops() {
        QList<QWidget*> stops;
        QWidget* first = window().shell()->sidebarRows().first();
        first->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 80; ++i) {
            stops << QApplication::focusWidget();
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
        }
        return stops;
    }

    template <typename Pane>
    Pane* pane() {
        return qobject_cast<Pane*>(window().shell()->currentContent());
    }

    FakeUpdateChecker checker;
    std::unique_ptr<menubar::UpdaterController> updater;
    std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsKeyboardTest, TabReachesEveryShortcutPlateAndSpaceOrReturnRecordsThere) {
    open(QStringLiteral("shortcuts"));
    auto* shortcutsPane = pane<menubar::ShortcutsPane>();
    ASSERT_NE(shortcutsPane, nullptr);
    const QList<QWidget*> stops = tabStops();
    for (menubar::ShortcutRecorder* recorder : shortcutsPane->recorders()) {
        SCOPED_TRACE(recorder->name().id.toStdString());
        EXPECT_TRUE(stops.contains(static_cast<QWidget*>(recorder->plate())));
        // The plate comes before its clear button, as it stands before it.
        EXPECT_LT(stops.indexOf(static_cast<QWidget*>(recorder->plate())), stops.indexOf(static_cast<QWidget*>(recorder->clearButton())));
    }

    menubar::ShortcutRecorder* quick = shortcutsPane->recorders().at(1);
    quick->setBeep({});
    quick->plate()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(quick->isRecording());
    press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(quick->isRecording());
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::openTranslation()),
              Shortcut(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(quick->plate()->hasFocus());

    // Return starts it too; Escape then ends the recording, not the window.
    press(Qt::Key_Return);
    ASSERT_TRUE(quick->isRecording());
    press(Qt::Key_Escape);
    EXPECT_FALSE(quick->isRecording());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(shortcuts.shortcut(ShortcutNames::openTranslation()),
              Shortcut(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier));
    press(Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
}

TEST_F(SettingsKeyboardTest, ThePlateIsAButtonNamedByItsActionAndWhatItShows) {
    open(QStringLiteral("shortcuts"));
    menubar::ShortcutRecorder* quick = pane<menubar::ShortcutsPane>()->recorders().at(1);
    QAccessibleInterface* plate = QAccessible::queryAccessibleInterface(quick->plate());
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->role(), QAccessible::Button);
    EXPECT_EQ(plate->text(QAccessible::Name), L("shortcut.plateName", quick->name().title(), quick->label()));
    EXPECT_TRUE(plate->state().focusable);
    plate->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(quick->isRecording());
    EXPECT_EQ(plate->text(QAccessible::Name), L("shortcut.plateName", quick->name().title(), L("shortcut.pressKeys")));
    quick->stopRecording();
}

TEST_F(SettingsKeyboardTest, SidebarRowsArePageTabsThatTheArrowsAndReturnSwitch) {
    open(QStringLiteral("general"));
    const QList<kit::SettingsSidebarRow*> rows = window().shell()->sidebarRows();
    ASSERT_EQ(rows.size(), 4);
    auto selectedTabs = [&] {
        QStringList selected;
        for (kit::SettingsSidebarRow* row : rows) {
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(row);
            EXPECT_EQ(tab->role(), QAccessible::PageTab);
            EXPECT_EQ(tab->parent()->role(), QAccessible::PageTabList);
            EXPECT_EQ(tab->text(QAccessible::Name), row->text());
            EXPECT_FALSE(tab->state().checkable);
            if (tab->state().selected)
                selected << row->paneId();
        }
        return selected;
    };
    EXPECT_EQ(selectedTabs(), QStringList{"general"});

    rows.first()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(window().selection(), QStringLiteral("provider"));
    EXPECT_TRUE(rows.at(1)->hasFocus());
    EXPECT_EQ(selectedTabs(), QStringList{"provider"});
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(window().selection(), QStringLiteral("about"));
    press(Qt::Key_Up);
    EXPECT_EQ(window().selection(), QStringLiteral("shortcuts"));

    rows.first()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(window().selection(), QStringLiteral("general"));
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_EQ(window().selection(), QStringLiteral("provider"));
    EXPECT_EQ(selectedTabs(), QStringList{"provider"});
}

// The three states a user once found pixel-identical, and every other stop of the chain: the
// window looks different with the focus on a control than without it, in both appearances.
TEST_F(SettingsKeyboardTest, EveryFocusStopShowsWhereTheFocusIs) {
    ProgramAppearance look;
    for (platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        look.set(appearance);
        for (const char* id : {"general", "provider", "shortcuts", "about"}) {
            SCOPED_TRACE(std::string(id) + (appearance == platform::Appearance::dark ? " dark" : " light"));
            open(QString::fromLatin1(id));
            for (QWidget* stop : tabStops()) {
                SCOPED_TRACE(stop->metaObject()->className());
                stop->setFocus(Qt::TabFocusReason);
                QTest::qWait(150);
                const QImage focused = stop->grab().toImage();
                window().window()->setFocus(Qt::TabFocusReason);
                QTest::qWait(150);
                const QImage unfocused = stop->grab().toImage();
                EXPECT_NE(focused, unfocused);
            }
        }
    }
}

TEST_F(SettingsKeyboardTest, EscapeAndCtrlWCloseTheWindowUnlessAMenuTakesEscape) {
    open(QStringLiteral("provider"));
    auto* provider = pane<menubar::ProviderPane>();
    ASSERT_NE(provider, nullptr);
    provider->providerMenu()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    QMenu* menu = provider->providerMenu()->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !provider->providerMenu()->menu() || !menu->isVisible(); }, 1000));
    EXPECT_TRUE(window().isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());

    // From inside a text field.
    open(QStringLiteral("provider"));
    provider = pane<menubar::ProviderPane>();
    provider->apiKeyField()->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(provider->apiKeyField()->lineEdit(), QStringLiteral("sk-"));
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window().isVisible());
    open(QStringLiteral("provider"));
    pane<menubar::ProviderPane>()->modelField()->lineEdit()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
}

// The custom endpoint's model hint comes with the keyboard's focus, lies clear of Validate & Save
// below the field, and goes once a model is typed, not to come back while the field keeps the focus.
TEST_F(SettingsKeyboardTest, TheModelHintStaysOffTheValidateButtonAndGoesWhenAModelIsTyped) {
    state().setProviderKind(Kind::custom);
    state().setApiKey(QStringLiteral("sk-test"));
    open(QStringLiteral("provider"));
    auto* provider = pane<menubar::ProviderPane>();
    ASSERT_NE(provider, nullptr);
    QLineEdit* model = provider->modelField()->lineEdit();
    model->setFocus(Qt::TabFocusReason);
    clock.advance(std::chrono::milliseconds(600));
    kit::GlassTooltipOverlay* board = kit::GlassTooltipOverlay::boardOf(model);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->request());
    EXPECT_EQ(board->request()->content.text, L("settings.provider.modelRequired"));
    ASSERT_NE(board->bubble(), nullptr);
    kit::SettingsButton* validate = provider->validateButton();
    const QRect button(validate->mapTo(board->parentWidget(), QPoint(0, 0)), validate->size());
    EXPECT_FALSE(board->bubble()->geometry().intersects(button));
    EXPECT_GE(board->bubble()->geometry().top(), QRect(provider->modelField()->mapTo(board->parentWidget(), QPoint(0, 0)), provider->modelField()->size()).bottom());

    QTest::keyClicks(model, QStringLiteral("gpt-4o"));
    EXPECT_FALSE(board->request());
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(board->request());
    EXPECT_EQ(model->text(), QStringLiteral("gpt-4o"));
}

} // namespace
} // namespace vontel::test

namespace vontel::test {
namespace {

// Every stop of every pane is named in the interface language by what it shows and does: a text
// field by its row's title, an info symbol as a picture whose description is its help.
TEST_F(SettingsKeyboardTest, EveryStopIsNamedInTheInterfaceLanguage) {
    Localization::apply(AppLanguage::zhHans);
    state().setProviderKind(providers::LLMProviderKind::custom);
    QStringList fieldNames;
    for (const char* id : {"general", "provider", "shortcuts", "about"}) {
        SCOPED_TRACE(id);
        open(QString::fromLatin1(id));
        for (QWidget* stop : tabStops()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop);
            ASSERT_NE(accessible, nullptr);
            const QString name = accessible->text(QAccessible::Name);
            SCOPED_TRACE(stop->metaObject()->className() + (": " + name.toStdString()));
            EXPECT_FALSE(name.isEmpty());
            EXPECT_NE(accessible->role(), QAccessible::Client) << "a filler";
            EXPECT_NE(name, QStringLiteral("AI Service"));
            if (qobject_cast<QLineEdit*>(stop))
                fieldNames << name;
            if (accessible->role() == QAccessible::Graphic) {
                EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
            }
        }
    }
    EXPECT_EQ(fieldNames, (QStringList{QStringLiteral("API 地址"), QStringLiteral("API 密钥"), QStringLiteral("模型")}));
    Localization::apply(AppLanguage::en);
}

} // namespace
} // namespace vontel::test

namespace vontel::test {
namespace {

// A language chosen from the keyboard remakes every pane in it; the keyboard stays on the language
// menu, with its ring, and Tab goes on from there.
TEST_F(SettingsKeyboardTest, ALanguageChosenFromTheKeyboardLeavesTheFocusOnItsMenu) {
    Localization::apply(AppLanguage::en);
    open(QStringLiteral("general"));
    QList<QWidget*> stops = tabStops();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (qobject_cast<kit::SettingsMenuButton*>(stops[i]) && at < 0)
            at = i;
    }
    ASSERT_GE(at, 0) << "no menu in the general pane";
    stops[at]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    QMenu* menu = static_cast<kit::SettingsMenuButton*>(stops[at])->menu();
    ASSERT_TRUE(menu && menu->isVisible());
    // The list is system, English, Simplified Chinese, Traditional Chinese; opened from the keys it
    // starts on English, the one checked.
    ASSERT_TRUE(menu->activeAction());
    EXPECT_TRUE(menu->activeAction()->isChecked());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().shell()->sidebarRows().first()->text() == L("settings.tab.general") &&
                                               L("settings.tab.general") != QStringLiteral("General"); }, 5000));
    // The window's own focus, before anything gives it one: the new pane's language menu.
    auto* kept = qobject_cast<kit::SettingsMenuButton*>(window().window()->focusWidget());
    ASSERT_TRUE(kept) << "the window's focus is lost";
    EXPECT_TRUE(window().shell()->currentContent()->isAncestorOf(kept));
    // The offscreen platform leaves no window active once the menu has gone; a desktop gives the
    // settings window back its activation.
    QApplication::setActiveWindow(window().window());
    QApplication::processEvents();
    auto* focusedMenu = qobject_cast<kit::SettingsMenuButton*>(QApplication::focusWidget());
    ASSERT_TRUE(focusedMenu) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                              : "nothing has the keyboard");
    EXPECT_TRUE(window().shell()->currentContent()->isAncestorOf(focusedMenu));
    EXPECT_TRUE(kit::FocusRing::isShown(focusedMenu));
    const QList<QWidget*> after = tabStops();
    focusedMenu->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after.value(at + 1));
    Localization::apply(AppLanguage::en);
}

} // namespace
} // namespace vontel::test

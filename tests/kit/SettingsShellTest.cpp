/*
 * Drives the settings shell through its sidebar, its selection and its pane list, and checks which
 * pane is shown. Each test pane builds a label whose object name is the pane's id, so the content
 * on screen can be told by name. The stored selection and the shown pane are checked apart,
 * because they may differ: before the first showing, and when the selection names no pane. The
 * chrome test then checks the spacing that the shell works out and hands to its content.
 */
#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsShell.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel::kit;

namespace {

int g_made = 0;

// The builder captures the id by value because the shell runs it after this function has returned.
// Without a title, the id in capitals is used.
SettingsPane pane(const QString& id, const QString& title = {}) {
    return SettingsPane(id, title.isEmpty() ? id.toUpper() : title, QStringLiteral("gearshape"), [id] {
        ++g_made;
        auto* label = new QLabel(id);
        label->setObjectName(id);
        return label;
    });
}

// Gives an empty string when no pane is shown, so callers need no null check of their own.
QString shownId(const SettingsShell& shell) {
    return shell.currentContent() ? shell.currentContent()->objectName() : QString();
}

} // namespace

TEST(SettingsShellTest, WithNoSelectionShowsTheFirstPaneAndStoresItOnAppearing) {
    SettingsShell shell({pane("general"), pane("provider"), pane("about")});
    EXPECT_EQ(shownId(shell), QStringLiteral("general"));
    EXPECT_TRUE(shell.sidebarRows().at(0)->isSelected());
    // The constructor already shows the first pane but leaves the selection unset; only show()
    // stores it.
    EXPECT_FALSE(shell.selection());
    shell.show();
    EXPECT_EQ(shell.selection(), QStringLiteral("general"));
}

TEST(SettingsShellTest, ClickingARowSelectsItsPaneAndOnlyTheCurrentPaneExists) {
    SettingsShell shell({pane("general"), pane("provider")});
    shell.resize(720, 500);
    shell.show();
    // Created after show(), so that the selection stored on appearing is not counted.
    QSignalSpy changed(&shell, &SettingsShell::selectionChanged);
    QTest::mouseClick(shell.sidebarRows().at(1), Qt::LeftButton);
    EXPECT_EQ(shell.selection(), QStringLiteral("provider"));
    EXPECT_EQ(shownId(shell), QStringLiteral("provider"));
    EXPECT_TRUE(shell.sidebarRows().at(1)->isSelected());
    EXPECT_FALSE(shell.sidebarRows().at(0)->isSelected());
    // Searches the whole tree below the shell: the pane left behind must be out of it, not just
    // hidden.
    EXPECT_EQ(shell.findChildren<QLabel*>(QStringLiteral("general")).size(), 0);
    QTest::mouseClick(shell.sidebarRows().at(1), Qt::LeftButton);
    // The second click hits the row that is already selected and must send no signal.
    EXPECT_EQ(changed.count(), 1);
}

TEST(SettingsShellTest, ANewPaneListKeepsAValidSelectionAndReplacesAVanishedOne) {
    struct Case {
        const char* name;
        QStringList ids;
        std::optional<QString> selectionAfter;
    };
    // The selection is "provider" before each new list. It survives a change of order, gives way
    // to the first id when it is missing, and becomes empty when there are no panes.
    const std::vector<Case> cases{
        {"still there", {"about", "provider"}, QStringLiteral("provider")},
        {"gone", {"general", "about"}, QStringLiteral("general")},
        {"reordered", {"provider", "general"}, QStringLiteral("provider")},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsShell shell({pane("general"), pane("provider")});
        shell.show();
        shell.setSelection(QStringLiteral("provider"));
        QList<SettingsPane> panes;
        for (const QString& id : c.ids)
            panes << pane(id);
        shell.setPanes(panes);
        EXPECT_EQ(shell.selection(), c.selectionAfter);
    }
}

TEST(SettingsShellTest, ASelectionNamingNoPaneShowsTheFirstUntilTheListChanges) {
    SettingsShell shell({pane("general"), pane("provider")});
    shell.show();
    shell.setSelection(QStringLiteral("nothing"));
    // Showing the first pane is only a fallback; the unknown id stays stored as it was given.
    EXPECT_EQ(shownId(shell), QStringLiteral("general"));
    EXPECT_EQ(shell.selection(), QStringLiteral("nothing"));
    // Same ids, new titles: no change of the id list, so the stored selection stays.
    shell.setPanes({pane("general", "General"), pane("provider", "Provider")});
    EXPECT_EQ(shell.selection(), QStringLiteral("nothing"));
}

// For buttons inside the content, the figures fit twice the button centre's y for the sidebar and
// 8 less for the page: a y of 30 gives 60 and 52.
TEST(SettingsShellTest, TheChromeSetsTheSidebarPaddingAndThePagesTopInset) {
    struct Case {
        const char* name;
        std::optional<SettingsChrome> chrome;
        int sidebarTop;
        qreal inset;
    };
    for (const Case& c : {Case{"outside any window", std::nullopt, 52, 44},
                          Case{"standard", SettingsChrome{QPointF(26, 26)}, 52, 44},
                          Case{"moved", SettingsChrome{QPointF(20, 30)}, 60, 52},
                          // No empty band under a title bar that the window manager draws.
                          Case{"title bar drawn by the window manager", SettingsChrome::windowManagerTitleBar(), 12, 16}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // The shell is built before the chrome is set on its window, so it must follow a later
        // change and pass the new inset to the content it already has.
        auto* shell = new SettingsShell({pane("general")}, &window);
        if (c.chrome)
            SettingsContext::setChrome(&window, *c.chrome);
        EXPECT_EQ(shell->sidebarTopPadding(), c.sidebarTop);
        EXPECT_EQ(shell->detailTopInset(), c.inset);
        EXPECT_EQ(SettingsContext::topInset(shell->currentContent()), c.inset);
    }
}

TEST(SettingsShellTest, AnEmptyShellShowsNothingAndSelectsNothing) {
    SettingsShell shell({});
    shell.show();
    EXPECT_EQ(shell.currentContent(), nullptr);
    EXPECT_FALSE(shell.selection());
    // The minimum width holds even without a pane.
    EXPECT_GE(shell.minimumWidth(), 660);
}

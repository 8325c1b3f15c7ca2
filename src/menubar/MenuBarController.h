#pragma once

#include "core/HistoryEntry.h"
#include "icons/VaskIcon.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace vontel {

class AppState;

namespace platform {
class ShortcutRegistry;
class TrayHost;
enum class Appearance;
} // namespace platform

namespace menubar {

class UpdaterController;

// The program's status item and its menu: the five tools with their shortcuts as key equivalents,
// the run's recent results in a submenu filled each time it opens, the update item following the
// update controller, Settings and Quit. The menu is built whole at start and after every change of
// interface language. The item appears once the desktop has a tray host, also one that starts after
// the program; until then the program stays reachable through its shortcuts, and the log says so
// once. Created once at launch, kept for the run.
// Main thread.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    // Longest preview of a history entry's text, in user-perceived characters, "…" included.
    static constexpr int kPreviewLength = 45;
    static constexpr double kMenuIconSize = 14;
    static constexpr double kMenuIconStrokeWidth = 1.0;
    static constexpr int kStatusRimAlpha = 230;

    struct Services {
        // Gives the tool items their key equivalents; null: the items show none.
        platform::ShortcutRegistry* shortcuts = nullptr;
        // Ends the program (the Quit item); unset: QCoreApplication::quit.
        std::function<void()> quit;
        // Tells whether a tray host runs; null: the desktop's own.
        platform::TrayHost* trayHost = nullptr;
    };

    MenuBarController(AppState& appState, UpdaterController& updater, Services services, QObject* parent = nullptr);
    ~MenuBarController() override;

    // The title of a history item: its time label, three spaces, and the start of its text on one
    // line; the text's "&" is doubled so the menu shows it instead of taking a mnemonic.
    static QString historyTitle(const HistoryEntry& entry);

    QMenu* menu() const { return m_menu.get(); }
    QMenu* recentMenu() const { return m_recentMenu.get(); }
    QAction* updateItem() const { return m_updateItem; }
    // Null until the desktop has a tray host.
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    // The tray icon for a panel in this appearance.
    static QIcon statusIcon(platform::Appearance appearance);

    // Fills the recent submenu from the history, as before it opens.
    void fillRecentMenu();

    // The menu's actions.
    void translateClipboard();
    void openTranslation();
    void openGrammar();
    void translateSelection();
    void checkSelection();
    void checkForUpdates();
    void openSettings();
    void openHistoryEntry(QAction* item);
    void clearHistory();

private:
    void setupStatusItem();
    void createStatusItem();
    void paintStatusIcon();
    void rebuildMenu();
    void refreshUpdateItem();
    static void setMenuIcon(QAction* item, icons::VaskIcon icon);

    AppState& m_appState;
    QPointer<UpdaterController> m_updater;
    Services m_services;
    std::unique_ptr<platform::TrayHost> m_ownedTrayHost;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_recentMenu;
    QAction* m_updateItem = nullptr;
};

} // namespace menubar
} // namespace vontel

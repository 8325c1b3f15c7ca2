/*
 * Builds the settings window from four panes and replaces those panes when the interface language
 * changes. A pane is described by an id, a title translated at that moment and a factory for its
 * widget, so a new language takes a fresh list of descriptions, handed to the window that is
 * already there. Showing a pane and taking snapshots are passed on to that window.
 */
#include "menubar/SettingsWindowController.h"

#include "core/Localization.h"
#include "kit/settings/SettingsWindow.h"
#include "menubar/AboutPane.h"
#include "menubar/GeneralPane.h"
#include "menubar/ProviderPane.h"
#include "menubar/ShortcutsPane.h"

#include <QPointer>
#include <QTimer>

namespace vontel::menubar {

SettingsWindowController::SettingsWindowController(AppState& appState, SettingsServices services, QObject* parent)
    : AbstractSettingsWindowController(parent), m_appState(appState), m_services(services),
      m_window(std::make_unique<kit::SettingsWindow>(panes(appState, services),
                                                     QString::fromLatin1(kFrameAutosaveName))) {
    // The pane that switched the language is still handling its menu when the change arrives, so
    // the panes are replaced on the next turn of the event loop, not from inside that handler.
    connect(&L10n::shared(), &L10n::changed, this, [this] {
        // With this as the context, the queued call is dropped if the controller is destroyed
        // first.
        QTimer::singleShot(0, this, &SettingsWindowController::rebuildPanes);
    });
}

// Defined here because deleting the window through its unique_ptr needs the complete
// SettingsWindow type, which the header only declares.
SettingsWindowController::~SettingsWindowController() = default;

QList<kit::SettingsPane> SettingsWindowController::panes(AppState& appState, const SettingsServices& services) {
    // A factory can run after this call has returned, so it holds the state's address and its own
    // copy of the services, not the reference parameters. The state must outlive the list.
    AppState* state = &appState;
    return {
        kit::SettingsPane(QStringLiteral("general"), L(QStringLiteral("settings.tab.general")),
                          QStringLiteral("gearshape"),
                          [state, services] { return new GeneralPane(*state, services.accessibility); }),
        kit::SettingsPane(QStringLiteral("provider"), L(QStringLiteral("settings.tab.provider")),
                          QStringLiteral("sparkles"), [state] { return new ProviderPane(*state); }),
        kit::SettingsPane(QStringLiteral("shortcuts"), L(QStringLiteral("settings.tab.shortcuts")),
                          QStringLiteral("keyboard"), [services] { return new ShortcutsPane(services.shortcuts); }),
        kit::SettingsPane(QStringLiteral("about"), L(QStringLiteral("settings.tab.about")),
                          QStringLiteral("info.circle"), [services] { return new AboutPane(services.updater); }),
    };
}

void SettingsWindowController::rebuildPanes() { m_window->update(panes(m_appState, m_services)); }

void SettingsWindowController::showWindow(const std::optional<QString>& paneIdentifier) {
    m_window->show(paneIdentifier);
}

void SettingsWindowController::snapshotPanes(const QString& folder, SnapshotDone done) {
    kit::SettingsSnapshot* snapshot = m_window->snapshotPanes(folder);
    connect(snapshot, &kit::SettingsSnapshot::finished, this,
            [done = std::move(done)](const std::optional<QString>& error) { done(error); });
}

} // namespace vontel::menubar

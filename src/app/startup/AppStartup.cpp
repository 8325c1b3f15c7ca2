#include "app/startup/AppStartup.h"

#include "capture/AccessibilityReaderClient.h"
#include "capture/SelectionCapture.h"
#include "core/VontelLog.h"
#include "kit/toast/Toast.h"
#include "menubar/MenuBarController.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/UpdaterController.h"
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "panel/content/PopupView.h"
#include "panel/ToolPanelModel.h"
#include "panel/TranslationWindowLoader.h"
#include "platform/Appearance.h"
#include "platform/ShortcutRegistry.h"
#include "widgets/theme/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vontel {

namespace {

const QString kSnapshotVariable = QStringLiteral("VONTEL_SETTINGS_SNAPSHOT");
const QString kAppearanceVariable = QStringLiteral("VONTEL_SETTINGS_APPEARANCE");

bool isQuitKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return modifiers == Qt::ControlModifier && event.key() == Qt::Key_Q;
}

} // namespace

std::optional<SettingsSnapshotRequest> SettingsSnapshotRequest::fromEnvironment(const QProcessEnvironment& environment,
                                                                                const QString& workingDirectory) {
    const QString folder = environment.value(kSnapshotVariable);
    if (folder.isEmpty())
        return std::nullopt;
    SettingsSnapshotRequest request;
    request.folder = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(folder));
    request.forceDark = environment.value(kAppearanceVariable) == QLatin1String("dark");
    return request;
}

AppStartup::AppStartup(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

AppStartup::~AppStartup() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The state's owned windows and model reach the capture objects until they are gone.
    m_state.reset();
}

void AppStartup::start(const QProcessEnvironment& environment, const QString& workingDirectory) {
    if (m_started)
        return;
    m_started = true;

    // A tray agent: closing the panel or the settings window never ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);

    const std::optional<SettingsSnapshotRequest> snapshot =
        SettingsSnapshotRequest::fromEnvironment(environment, workingDirectory);
    // The appearance variable forces dark only for a snapshot; otherwise the desktop's appearance holds.
    platform::AppearanceValue::shared().setForced(snapshot && snapshot->forceDark
                                                      ? std::optional(platform::Appearance::dark)
                                                      : std::nullopt);

    createState();
    // The tray item and its menu; a snapshot run only writes the panes and quits.
    if (!snapshot) {
        menubar::MenuBarController::Services menuServices;
        menuServices.shortcuts = m_shortcuts.get();
        menuServices.quit = [this] { quit(); };
        m_menuBar = std::make_unique<menubar::MenuBarController>(*m_state, menubar::UpdaterController::shared(),
                                                                 std::move(menuServices));
    }
    // A snapshot run quits as soon as the panes are written: it checks for no updates. Otherwise the
    // first silent probe follows 1.5 s from now, then one every four hours.
    if (!snapshot) {
        if (m_services.startUpdates)
            m_services.startUpdates();
        else
            menubar::UpdaterController::shared().start();
    }
    VontelLog::log(QLatin1String(kReadyLine));
    emit ready();
    // Once the launch's own events are through, not in their way.
    if (!snapshot)
        QTimer::singleShot(kFirstPanelPreparationDelayMs, m_state.get(), &AppState::prepareFirstPanel);

    if (snapshot)
        runSettingsSnapshot(*snapshot);
}

void AppStartup::createState() {
    m_platform = platform::CapturePlatform::create();
    m_accessibility =
        std::make_unique<AccessibilityReaderClient>(*m_platform.accessibility, *m_platform.windows, *m_platform.screens);
    m_capture = std::make_unique<SelectionCapture>(*m_accessibility, *m_platform.clipboard,
                                                   *m_platform.primarySelection, *m_platform.keys,
                                                   *m_platform.windows, *m_platform.screens);
    m_shortcuts = std::make_unique<platform::ShortcutRegistry>();

    AppState::Services services;
    services.screens = m_platform.screens.get();
    services.clipboard = m_platform.clipboard.get();
    services.accessibility = m_accessibility.get();
    services.capture = m_capture.get();
    services.shortcuts = m_shortcuts.get();
    services.notify = [](const QString& message) {
        // On the screen the user is looking at; the toast's surface is dark whatever the appearance.
        kit::Toast::show(message, QStringLiteral("doc.on.clipboard"), widgets::Theme::Amber::solid().dark(),
                         QGuiApplication::screenAt(QCursor::pos()));
    };

    services.makeToolPanelModel = m_services.makeToolPanelModel;
    if (!services.makeToolPanelModel) {
        platform::Clipboard* clipboard = m_platform.clipboard.get();
        services.makeToolPanelModel = [clipboard](AppState& state) -> std::unique_ptr<AbstractToolPanelModel> {
            panel::ToolPanelModel::Services modelServices;
            modelServices.clipboard = clipboard;
            return std::make_unique<panel::ToolPanelModel>(state, std::move(modelServices));
        };
    }
    services.makePopupWindow = m_services.makePopupWindow;
    if (!services.makePopupWindow) {
        const platform::ScreenInfo* screens = m_platform.screens.get();
        services.makePopupWindow = [screens](AppState& state) -> std::unique_ptr<AbstractPopupWindow> {
            panel::PopupWindow::Services windowServices;
            windowServices.screens = screens;
            windowServices.makeContent = panel::PopupView::factory(state);
            return panel::PopupWindow::forState(state, std::move(windowServices));
        };
    }
    services.makeSettingsController = m_services.makeSettingsController;
    if (!services.makeSettingsController) {
        platform::ShortcutRegistry* shortcuts = m_shortcuts.get();
        AccessibilityReaderClient* accessibility = m_accessibility.get();
        services.makeSettingsController =
            [shortcuts, accessibility](AppState& state) -> std::unique_ptr<AbstractSettingsWindowController> {
            menubar::SettingsServices settingsServices;
            settingsServices.shortcuts = shortcuts;
            settingsServices.accessibility = accessibility;
            settingsServices.updater = &menubar::UpdaterController::shared();
            return std::make_unique<menubar::SettingsWindowController>(state, std::move(settingsServices));
        };
    }

    services.makeTranslationWindow = panel::TranslationWindowLoader::makeWindow;

    m_state = std::make_unique<AppState>(std::move(services));
}

void AppStartup::runSettingsSnapshot(const SettingsSnapshotRequest& request) {
    // Later in the event loop, so the launch has returned before any window is built.
    QTimer::singleShot(0, this, [this, folder = request.folder] {
        m_state->snapshotSettings(folder, [self = QPointer<AppStartup>(this)](const std::optional<QString>& error) {
            if (error)
                VontelLog::log(QLatin1String(kSnapshotFailedPrefix) + *error);
            if (self)
                self->quit();
        });
    });
}

void AppStartup::quit() {
    if (m_services.quit) {
        m_services.quit();
        return;
    }
    // Queued, so the event or callback that asked returns first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool AppStartup::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Q quits from any of the program's own windows: the panel, the settings window.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isQuitKey(*static_cast<QKeyEvent*>(event))) {
        quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vontel

#include "menubar/MenuBarController.h"

#include "core/Localization.h"
#include "core/VontelLog.h"
#include "icons/VaskIconRender.h"
#include "kit/settings/SettingsSymbol.h"
#include "menubar/UpdaterController.h"
#include "platform/Appearance.h"
#include "platform/ShortcutRegistry.h"
#include "shortcuts/ShortcutNames.h"
#include "state/AppState.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace vontel::menubar {

namespace {

// The drawing of the status item where the program has no artwork of its own for it.
const QString kStatusSymbol = QStringLiteral("text.badge.checkmark");
const QString kHistoryLabelGap = QStringLiteral("   ");

// The first `count` user-perceived characters of the text, or the whole text when it is shorter;
// the total count goes to `length`.
QString graphemePrefix(const QString& text, int count, int& length) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    length = 0;
    qsizetype end = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        ++length;
        if (length == count)
            end = at;
    }
    return length <= count ? text : text.left(end);
}

bool noTrayLogged = false;

} // namespace

MenuBarController::MenuBarController(AppState& appState, UpdaterController& updater, Services services,
                                     QObject* parent)
    : QObject(parent), m_appState(appState), m_updater(&updater), m_services(std::move(services)),
      m_menu(std::make_unique<QMenu>()), m_recentMenu(std::make_unique<QMenu>()) {
    if (!m_services.quit)
        m_services.quit = [] { QCoreApplication::quit(); };
    connect(m_recentMenu.get(), &QMenu::aboutToShow, this, &MenuBarController::fillRecentMenu);
    setupStatusItem();
    rebuildMenu();
    // A pane that switched the language is still in its handler; rebuild once it has returned.
    connect(&L10n::shared(), &L10n::changed, this,
            [this] { QTimer::singleShot(0, this, &MenuBarController::rebuildMenu); });
    connect(&updater, &UpdaterController::statusChanged, this, &MenuBarController::refreshUpdateItem,
            Qt::QueuedConnection);
}

MenuBarController::~MenuBarController() = default;

QString MenuBarController::escapedMenuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString MenuBarController::historyTitle(const HistoryEntry& entry) {
    const QString oneLine = QString(entry.originalText).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    int length = 0;
    QString preview = graphemePrefix(oneLine, kPreviewLength - 1, length);
    if (length >= kPreviewLength)
        preview += QChar(0x2026);
    else
        preview = oneLine;
    return escapedMenuText(entry.timeLabel() + kHistoryLabelGap + preview);
}

void MenuBarController::setupStatusItem() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!noTrayLogged) {
            noTrayLogged = true;
            VontelLog::log(QStringLiteral("No system tray on this desktop: Vontel stays reachable through its "
                                          "shortcuts and settings"));
        }
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setToolTip(QStringLiteral("Vontel"));
    paintStatusIcon();
    // The icon is drawn in the palette's text colour, so it follows a light or dark panel.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this,
            &MenuBarController::paintStatusIcon);
    m_statusItem->setContextMenu(m_menu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the menu too, where the host hands clicks to the program.
        if (reason == QSystemTrayIcon::Trigger)
            m_menu->popup(QCursor::pos());
    });
    m_statusItem->show();
}

void MenuBarController::paintStatusIcon() {
    if (!m_statusItem)
        return;
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(QSize(kStatusIconSize, kStatusIconSize) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        kit::SettingsSymbol::paint(painter, nullptr, kStatusSymbol, QPointF(kStatusIconSize, kStatusIconSize) / 2,
                                   kStatusIconSize * 0.75, QFont::Medium, text);
        painter.end();
        icon.addPixmap(pixmap);
    }
    m_statusItem->setIcon(icon);
}

void MenuBarController::setMenuIcon(QAction* item, icons::VaskIcon icon) {
    // A template image: it paints in the menu's own text colour.
    item->setIcon(icons::image(icon, kMenuIconSize, icons::VaskIconWeight::outline, kMenuIconStrokeWidth));
    item->setIconVisibleInMenu(true);
}

void MenuBarController::rebuildMenu() {
    m_menu->clear();
    struct Tool {
        const char* title;
        void (MenuBarController::*action)();
        const platform::ShortcutName& name;
        icons::VaskIcon icon;
    };
    const Tool tools[] = {
        {"menu.translateClipboard", &MenuBarController::translateClipboard, ShortcutNames::translateClipboard(),
         icons::VaskIcon::copy},
        {"menu.quickTranslate", &MenuBarController::openTranslation, ShortcutNames::openTranslation(),
         icons::VaskIcon::translate},
        {"menu.grammarCheck", &MenuBarController::openGrammar, ShortcutNames::openGrammar(),
         icons::VaskIcon::checklistSearch},
        {"menu.translateSelection", &MenuBarController::translateSelection, ShortcutNames::translate(),
         icons::VaskIcon::selectLanguage},
        {"menu.checkSelected", &MenuBarController::checkSelection, ShortcutNames::checkGrammar(),
         icons::VaskIcon::selectCheck},
    };
    for (const Tool& tool : tools) {
        QAction* item = m_menu->addAction(escapedMenuText(L(QString::fromLatin1(tool.title))));
        connect(item, &QAction::triggered, this, tool.action);
        setMenuIcon(item, tool.icon);
        // The key equivalent only shows: the registry's global grab is what runs the tool.
        item->setShortcutContext(Qt::WidgetShortcut);
        if (m_services.shortcuts)
            m_services.shortcuts->bindAction(item, tool.name);
    }
    m_menu->addSeparator();

    QAction* recent = m_menu->addAction(escapedMenuText(L(QStringLiteral("menu.openRecent"))));
    recent->setMenu(m_recentMenu.get());
    m_menu->addSeparator();

    m_updateItem = m_menu->addAction(QString());
    connect(m_updateItem, &QAction::triggered, this, &MenuBarController::checkForUpdates);
    refreshUpdateItem();

    QAction* settings = m_menu->addAction(escapedMenuText(L(QStringLiteral("menu.settings"))));
    settings->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    settings->setShortcutContext(Qt::WidgetShortcut);
    connect(settings, &QAction::triggered, this, &MenuBarController::openSettings);

    QAction* quit = m_menu->addAction(escapedMenuText(L(QStringLiteral("menu.quit"))));
    quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    quit->setShortcutContext(Qt::WidgetShortcut);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [this] { m_services.quit(); });
}

void MenuBarController::refreshUpdateItem() {
    if (!m_updateItem || !m_updater)
        return;
    m_updateItem->setText(escapedMenuText(m_updater->menuTitle()));
    m_updateItem->setEnabled(m_updater->status().kind() != UpdaterController::Status::Kind::checking);
}

void MenuBarController::fillRecentMenu() {
    m_recentMenu->clear();
    const QList<HistoryEntry>& history = m_appState.history();
    if (history.isEmpty()) {
        QAction* none = m_recentMenu->addAction(escapedMenuText(L(QStringLiteral("menu.noRecent"))));
        none->setEnabled(false);
        return;
    }
    for (const HistoryEntry& entry : history) {
        QAction* item = m_recentMenu->addAction(historyTitle(entry));
        item->setData(entry.id);
        connect(item, &QAction::triggered, this, [this, item] { openHistoryEntry(item); });
        setMenuIcon(item, std::holds_alternative<HistoryEntry::Translation>(entry.payload)
                              ? icons::VaskIcon::translate
                              : icons::VaskIcon::checklistSearch);
    }
    m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(escapedMenuText(L(QStringLiteral("menu.clearHistory"))));
    connect(clear, &QAction::triggered, this, &MenuBarController::clearHistory);
}

void MenuBarController::translateClipboard() { m_appState.handleTranslateClipboardShortcut(); }
void MenuBarController::openTranslation() { m_appState.openTool(ToolPanelMode::translation); }
void MenuBarController::openGrammar() { m_appState.openTool(ToolPanelMode::grammar); }
void MenuBarController::translateSelection() { m_appState.handleSelectionHotkey(ToolPanelMode::translation); }
void MenuBarController::checkSelection() { m_appState.handleSelectionHotkey(ToolPanelMode::grammar); }

void MenuBarController::checkForUpdates() {
    if (m_updater)
        m_updater->checkForUpdates();
}

void MenuBarController::openSettings() { m_appState.openSettings(); }

void MenuBarController::openHistoryEntry(QAction* item) {
    if (!item || !item->data().canConvert<QUuid>())
        return;
    const QUuid id = item->data().toUuid();
    if (id.isNull())
        return;
    for (const HistoryEntry& entry : m_appState.history()) {
        if (entry.id == id) {
            // The entry is copied: opening it may change the history.
            const HistoryEntry chosen = entry;
            m_appState.openHistory(chosen);
            return;
        }
    }
}

void MenuBarController::clearHistory() { m_appState.clearHistory(); }

} // namespace vontel::menubar

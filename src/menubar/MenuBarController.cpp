#include "menubar/MenuBarController.h"

#include "core/Localization.h"
#include "core/VontelLog.h"
#include "icons/VaskIconRender.h"
#include "icons/VontelAppIcon.h"
#include "kit/settings/LiteralTitle.h"
#include "kit/style/MenuStyle.h"
#include "menubar/UpdaterController.h"
#include "platform/Appearance.h"
#include "platform/ShortcutRegistry.h"
#include "platform/TrayHost.h"
#include "state/ShortcutNames.h"
#include "state/AppState.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vontel::menubar {

namespace {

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

// The tray icon drawn at whatever pixel size the tray asks for: its one-pixel rim, scaled from
// another size, would smear into a faint band (a tray of 22 points at scale 2 asks for 44).
class StatusIconEngine : public QIconEngine {
public:
    explicit StatusIconEngine(bool dark) : m_dark(dark) {}

    QIconEngine* clone() const override { return new StatusIconEngine(m_dark); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int pixels : icons::kVontelWindowIconSizes)
            sizes << QSize(pixels, pixels);
        return sizes;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        auto cached = m_drawn.find(side);
        if (cached == m_drawn.end())
            cached = m_drawn.emplace(side, QPixmap::fromImage(draw(side))).first;
        return cached->second;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    // Trays on Linux do not tint their icons, and a panel may be dark under a light theme or the
    // other way round: the coloured mark gets a rim of two tones, so that its edge reads on any
    // panel; the tone that faces the panel follows the desktop's setting.
    QImage draw(int pixels) const {
        const int alpha = MenuBarController::kStatusRimAlpha;
        const QColor outer = m_dark ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
        const QColor inner = m_dark ? QColor(0, 0, 0, alpha) : QColor(255, 255, 255, alpha);
        QImage image = icons::vontelAppIcon(pixels);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // On whole pixels: a ring smeared over two would fade on a mid-grey panel.
        const double margin = std::floor(pixels * icons::kVontelAppIconMarginShare);
        const QRectF tile(margin, margin, pixels - 2 * margin, pixels - 2 * margin);
        painter.setBrush(Qt::NoBrush);
        for (const auto& [colour, inset] : {std::pair{outer, 0.5}, std::pair{inner, 1.5}}) {
            const QRectF ring = tile.adjusted(inset, inset, -inset, -inset);
            painter.setPen(QPen(colour, 1.0));
            painter.drawRoundedRect(ring, ring.width() * icons::kVontelAppIconCornerShare,
                                    ring.height() * icons::kVontelAppIconCornerShare);
        }
        painter.end();
        return image;
    }

    bool m_dark;
    std::map<int, QPixmap> m_drawn;
};

// The desktop's style, but disabled items drawn once: its etched copy, one pixel off in the
// palette's light colour, shows as a second, bright text on a dark menu.
class StatusMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_EtchDisabledText)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MenuBarController::MenuBarController(AppState& appState, UpdaterController& updater, Services services,
                                     QObject* parent)
    : QObject(parent), m_appState(appState), m_updater(&updater), m_services(std::move(services)),
      m_menu(std::make_unique<QMenu>()), m_recentMenu(std::make_unique<QMenu>()) {
    if (!m_services.quit)
        m_services.quit = [] { QCoreApplication::quit(); };
    // A child of the controller, so it outlives the menus it draws; over the menu style, so its edge
    // and separators are every menu's.
    auto* style = new StatusMenuStyle(new kit::MenuStyle);
    style->setParent(this);
    m_menu->setStyle(style);
    m_recentMenu->setStyle(style);
    connect(m_recentMenu.get(), &QMenu::aboutToShow, this, &MenuBarController::fillRecentMenu);
    // Back from the submenu the highlight is on "Recent" as before, which Qt does not report as a
    // move: a screen reader would say nothing of where the keys are now.
    connect(m_recentMenu.get(), &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QAction* active = m_menu->activeAction();
            if (!m_menu->isVisible() || active == nullptr || !QAccessible::isActive())
                return;
            QAccessibleEvent focused(m_menu.get(), QAccessible::Focus);
            focused.setChild(int(m_menu->actions().indexOf(active)));
            QAccessible::updateAccessibility(&focused);
        });
    });
    setupStatusItem();
    rebuildMenu();
    // A pane that switched the language is still in its handler; rebuild once it has returned.
    connect(&L10n::shared(), &L10n::changed, this,
            [this] { QTimer::singleShot(0, this, &MenuBarController::rebuildMenu); });
    connect(&updater, &UpdaterController::statusChanged, this, &MenuBarController::refreshUpdateItem,
            Qt::QueuedConnection);
}

MenuBarController::~MenuBarController() = default;

QString MenuBarController::historyTitle(const HistoryEntry& entry) {
    const QString oneLine = QString(entry.originalText).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    int length = 0;
    QString preview = graphemePrefix(oneLine, kPreviewLength - 1, length);
    if (length >= kPreviewLength)
        preview += QChar(0x2026);
    else
        preview = oneLine;
    return kit::menuItemText(entry.timeLabel() + kHistoryLabelGap + preview);
}

void MenuBarController::setupStatusItem() {
    if (!m_services.trayHost) {
        m_ownedTrayHost = platform::TrayHost::create();
        m_services.trayHost = m_ownedTrayHost.get();
    }
    // Qt settles on the tray protocol when the icon is made, so it is made once a host is there.
    connect(m_services.trayHost, &platform::TrayHost::availableChanged, this, [this](bool available) {
        if (available && !m_statusItem) {
            VontelLog::log(QStringLiteral("A system tray appeared: the tray icon is shown"));
            createStatusItem();
        }
    });
    if (m_services.trayHost->isAvailable()) {
        createStatusItem();
        return;
    }
    if (!noTrayLogged) {
        noTrayLogged = true;
        VontelLog::log(QStringLiteral("No system tray on this desktop yet: the tray icon appears when one starts, "
                                      "and Vontel stays reachable through its shortcuts and settings"));
    }
}

void MenuBarController::createStatusItem() {
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setToolTip(QStringLiteral("Vontel"));
    paintStatusIcon();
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

QIcon MenuBarController::statusIcon(platform::Appearance appearance) {
    return QIcon(new StatusIconEngine(appearance == platform::Appearance::dark));
}

void MenuBarController::paintStatusIcon() {
    if (m_statusItem)
        m_statusItem->setIcon(statusIcon(platform::AppearanceValue::current()));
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
        QAction* item = m_menu->addAction(kit::menuItemText(L(QString::fromLatin1(tool.title))));
        connect(item, &QAction::triggered, this, tool.action);
        setMenuIcon(item, tool.icon);
        // The key equivalent only shows: the registry's global grab is what runs the tool.
        item->setShortcutContext(Qt::WidgetShortcut);
        if (m_services.shortcuts)
            m_services.shortcuts->bindAction(item, tool.name);
    }
    m_menu->addSeparator();

    QAction* recent = m_menu->addAction(kit::menuItemText(L(QStringLiteral("menu.openRecent"))));
    recent->setMenu(m_recentMenu.get());
    m_menu->addSeparator();

    m_updateItem = m_menu->addAction(QString());
    connect(m_updateItem, &QAction::triggered, this, &MenuBarController::checkForUpdates);
    refreshUpdateItem();

    QAction* settings = m_menu->addAction(kit::menuItemText(L(QStringLiteral("menu.settings"))));
    settings->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    settings->setShortcutContext(Qt::WidgetShortcut);
    connect(settings, &QAction::triggered, this, &MenuBarController::openSettings);

    QAction* quit = m_menu->addAction(kit::menuItemText(L(QStringLiteral("menu.quit"))));
    quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    quit->setShortcutContext(Qt::WidgetShortcut);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [this] { m_services.quit(); });
}

void MenuBarController::refreshUpdateItem() {
    if (!m_updateItem || !m_updater)
        return;
    m_updateItem->setText(kit::menuItemText(m_updater->menuTitle()));
    m_updateItem->setEnabled(m_updater->status().kind() != UpdaterController::Status::Kind::checking);
}

void MenuBarController::fillRecentMenu() {
    m_recentMenu->clear();
    const QList<HistoryEntry>& history = m_appState.history();
    if (history.isEmpty()) {
        QAction* none = m_recentMenu->addAction(kit::menuItemText(L(QStringLiteral("menu.noRecent"))));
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
    QAction* clear = m_recentMenu->addAction(kit::menuItemText(L(QStringLiteral("menu.clearHistory"))));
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

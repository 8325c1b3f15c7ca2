/*
 * Shows the general settings: language, writing scene and the state of the accessibility
 * permission. The two menus write a user's choice straight to Localization and AppState, and are
 * filled again from the stored values when the pane appears. The permission row is driven by reads
 * of the trust state, made on show, at an interval while the pane is visible, and once after a
 * grant request. Their results go through setAccessibilityEnabled, which redraws the row only on a
 * change. The delayed work captures this object, so the destructor cancels it.
 */
#include "menubar/GeneralPane.h"

#include "capture/AccessibilityReaderClient.h"
#include "core/Localization.h"
#include "core/WritingScene.h"
#include "core/UserDefaults.h"
#include "kit/WorkScheduler.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsRow.h"
#include "state/AppState.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"

#include <QMenu>

namespace vontel::menubar {

namespace {

constexpr qreal kCheckMarkSize = 16;

// The stored choice; a missing value or any other text is "system".
AppLanguage storedLanguage() {
    return appLanguageFromRawValue(UserDefaults::open()->value(QLatin1String(Localization::kSelectionKey)).toString())
        .value_or(AppLanguage::system);
}

QString languageLabel(AppLanguage language) {
    switch (language) {
    case AppLanguage::system: return L(QStringLiteral("settings.language.system"));
    // The names of the languages are written in their own language and never translated.
    case AppLanguage::en: return QStringLiteral("English");
    case AppLanguage::zhHans: return QStringLiteral("简体中文");
    case AppLanguage::zhHant: return QStringLiteral("繁體中文");
    }
    return QString();
}

} // namespace

GeneralPane::GeneralPane(AppState& appState, AccessibilityReaderClient* accessibility, QWidget* parent)
    : kit::SettingsPage(parent), m_appState(appState), m_accessibility(accessibility) {
    QList<QVariant> languages;
    for (AppLanguage language : kAllAppLanguages)
        languages << rawValue(language);
    // The options are raw values, not labels, so what is compared and stored does not depend on
    // the language in use. The label function turns a raw value into text.
    m_language = new kit::SettingsMenuButton(
        rawValue(storedLanguage()), languages, {},
        [](const QVariant& option) {
            return languageLabel(appLanguageFromRawValue(option.toString()).value_or(AppLanguage::system));
        });
    connect(m_language, &kit::SettingsMenuButton::selectionChanged, this, [this](const QVariant& option) {
        // showEvent sets m_loading while it fills the menus, so a selection made by code is not
        // applied as if the user had chosen it.
        if (m_loading)
            return;
        if (const auto language = appLanguageFromRawValue(option.toString()))
            Localization::apply(*language);
    });

    QList<QVariant> scenes;
    for (WritingScene scene : kAllWritingScenes)
        scenes << rawValue(scene);
    m_scene = new kit::SettingsMenuButton(
        rawValue(m_appState.writingScene()), scenes,
        [](const QVariant& option) -> std::optional<QString> {
            // The neutral scene has no note. For the others the key is built from the raw value,
            // so a new scene needs a text under "settings.scene.", its raw value and ".note".
            if (option.toString() == rawValue(WritingScene::neutral))
                return std::nullopt;
            return L(QStringLiteral("settings.scene.") + option.toString() + QStringLiteral(".note"));
        },
        [](const QVariant& option) {
            return localizedName(writingSceneFromRawValue(option.toString()).value_or(WritingScene::neutral));
        });
    connect(m_scene, &kit::SettingsMenuButton::selectionChanged, this, [this](const QVariant& option) {
        if (m_loading)
            return;
        if (const auto scene = writingSceneFromRawValue(option.toString()))
            m_appState.setWritingScene(*scene);
    });

    auto* group = new kit::SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    group->addEntry(new kit::SettingsRow(L(QStringLiteral("settings.general.language")),
                                         kit::SettingsRowIcon::symbol(QStringLiteral("globe")), std::nullopt,
                                         std::nullopt, false, m_language));
    group->addEntry(new kit::SettingsRow(L(QStringLiteral("settings.general.scene")),
                                         kit::SettingsRowIcon::symbol(QStringLiteral("text.bubble")), std::nullopt,
                                         std::nullopt, false, m_scene));
    // Title and control are left empty here; updatePermissionRow fills them in.
    m_permissionRow = new kit::SettingsRow(QString(), kit::SettingsRowIcon::symbol(QStringLiteral("accessibility")),
                                           std::nullopt, std::nullopt, false, nullptr);
    group->addEntry(m_permissionRow);
    addGroup(group);
    // The first drawing has to be asked for directly: setAccessibilityEnabled returns early when
    // the value is unchanged, so a first read that confirms the starting value would leave the row
    // blank.
    updatePermissionRow();
}

GeneralPane::~GeneralPane() {
    stopPoll();
    if (m_readAfterRequest)
        m_readAfterRequest->cancel();
}

// Null while the row shows the check mark, because the control is then an icon and the cast fails.
kit::SettingsButton* GeneralPane::grantButton() const {
    return qobject_cast<kit::SettingsButton*>(m_permissionRow->control());
}

bool GeneralPane::isPolling() const { return m_poll && !m_poll->isCancelled(); }

void GeneralPane::showEvent(QShowEvent* event) {
    kit::SettingsPage::showEvent(event);
    // Appearing reads the stored language again (a value the pane set is already stored) and asks
    // for the trust once, then every interval while on screen.
    m_loading = true;
    m_language->setSelection(rawValue(storedLanguage()));
    m_scene->setSelection(rawValue(m_appState.writingScene()));
    m_loading = false;
    // The first read is made at once; the poll makes its own first read only after a full
    // interval.
    readTrust();
    schedulePoll();
}

void GeneralPane::hideEvent(QHideEvent* event) {
    // Only the repeating poll stops here. A read scheduled by grant stays pending, so its answer
    // still reaches the row while the pane is hidden.
    stopPoll();
    kit::SettingsPage::hideEvent(event);
}

void GeneralPane::readTrust() {
    // Without a client the permission counts as not granted, so the row offers the button, and
    // grant then returns without doing anything.
    if (!m_accessibility) {
        setAccessibilityEnabled(false);
        return;
    }
    m_accessibility->readTrust(this, [this](bool trusted) { setAccessibilityEnabled(trusted); });
}

void GeneralPane::setAccessibilityEnabled(bool enabled) {
    // The poll mostly brings the same answer again. Returning here avoids replacing the row's
    // control at each interval, perhaps while the user is about to click it.
    if (enabled == m_accessibilityEnabled)
        return;
    m_accessibilityEnabled = enabled;
    updatePermissionRow();
}

void GeneralPane::updatePermissionRow() {
    if (m_accessibilityEnabled) {
        m_permissionRow->setTitle(L(QStringLiteral("settings.permissions.granted")));
        m_permissionRow->setDetail(std::nullopt);
        auto* check = new widgets::PhIcon(QStringLiteral("check-circle-fill"), kCheckMarkSize);
        check->setForeground(widgets::Theme::Green::solid());
        m_permissionRow->setControl(check);
    } else {
        m_permissionRow->setTitle(L(QStringLiteral("settings.permissions.required")));
        m_permissionRow->setDetail(L(QStringLiteral("settings.permissions.help")));
        auto* button = new kit::SettingsButton(L(QStringLiteral("settings.permissions.grant")), std::nullopt,
                                               kit::SettingsButtonProminence::secondary, false);
        connect(button, &kit::SettingsButton::clicked, this, &GeneralPane::grant);
        m_permissionRow->setControl(button);
    }
}

// Each scheduled run reads the trust and then schedules the next one, which makes the repetition.
// Cancelling the earlier work first keeps a single chain, even if the pane is shown twice without
// being hidden between.
void GeneralPane::schedulePoll() {
    stopPoll();
    m_poll = kit::WorkScheduler::current().schedule(kTrustPollInterval, [this] {
        readTrust();
        schedulePoll();
    });
}

void GeneralPane::stopPoll() {
    if (m_poll)
        m_poll->cancel();
    // Dropping the cancelled work leaves m_poll empty, so isPolling is false until the next
    // schedulePoll.
    m_poll.reset();
}

void GeneralPane::grant() {
    if (!m_accessibility)
        return;
    // What the request returns does not count: the reads decide the row.
    m_accessibility->requestTrust();
    // Repeated clicks leave one pending read, timed from the last click. It is kept apart from
    // m_poll so that the poll's rescheduling does not cancel it.
    if (m_readAfterRequest)
        m_readAfterRequest->cancel();
    m_readAfterRequest = kit::WorkScheduler::current().schedule(kTrustReadAfterRequest, [this] { readTrust(); });
}

} // namespace vontel::menubar

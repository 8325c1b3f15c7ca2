#include "menubar/ShortcutsPane.h"

#include "core/Localization.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsRow.h"
#include "menubar/ShortcutRecorder.h"
#include "shortcuts/ShortcutNames.h"

namespace vontel::menubar {

ShortcutsPane::ShortcutsPane(platform::ShortcutRegistry* registry, QWidget* parent) : kit::SettingsPage(parent) {
    struct Row {
        const char* title;
        const char* symbol;
        const platform::ShortcutName& name;
    };
    // The titles are those of the status menu's tool items.
    const Row rows[] = {
        {"menu.translateClipboard", "doc.on.clipboard", ShortcutNames::translateClipboard()},
        {"menu.quickTranslate", "character.bubble", ShortcutNames::openTranslation()},
        {"menu.grammarCheck", "checkmark.circle", ShortcutNames::openGrammar()},
        {"menu.translateSelection", "character.cursor.ibeam", ShortcutNames::translate()},
        {"menu.checkSelected", "text.badge.checkmark", ShortcutNames::checkGrammar()},
    };
    auto* group = new kit::SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    for (const Row& row : rows) {
        auto* recorder = new ShortcutRecorder(registry, row.name);
        m_recorders << recorder;
        group->addEntry(new kit::SettingsRow(L(QString::fromLatin1(row.title)),
                                             kit::SettingsRowIcon::symbol(QString::fromLatin1(row.symbol)),
                                             std::nullopt, std::nullopt, false, recorder));
    }
    addGroup(group);
}

} // namespace vontel::menubar

#pragma once

#include "platform/ShortcutName.h"

#include <QList>

namespace vontel::ShortcutNames {

// The program's five global shortcuts with their defaults.
const platform::ShortcutName& translateClipboard();
const platform::ShortcutName& openTranslation();
const platform::ShortcutName& openGrammar();
const platform::ShortcutName& checkGrammar();
const platform::ShortcutName& translate();

// All five, in the order they are registered and listed in the settings.
const QList<platform::ShortcutName>& all();

} // namespace vontel::ShortcutNames

/*
 * Declares the object that Qt's plugin loader creates from this library; the metadata and
 * interface macros let the loader's user reach it as a TranslationWindowFactory through
 * qobject_cast.
 */
#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QObject>

namespace vontel::panel {

// The plugin's root object: makes translation windows.
class TranslationWindowPluginRoot : public QObject, public TranslationWindowFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VONTEL_TRANSLATION_WINDOW_FACTORY_IID)
    Q_INTERFACES(vontel::panel::TranslationWindowFactory)
public:
    std::unique_ptr<AbstractTranslationWindow> makeTranslationWindow(
        std::shared_ptr<TranslationWindowHost> host) override;
};

} // namespace vontel::panel

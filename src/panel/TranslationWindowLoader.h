#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QStringList>

#include <memory>

namespace vontel {
class AppState;
}

namespace vontel::panel {

// Finds and loads the page-translation window's plugin, the only code that links Qt WebEngine.
// Main thread.
class TranslationWindowLoader {
public:
    static constexpr const char* kPluginFileName = "libvontel_translation_window.so";

    // Where the plugin may be, most wanted first: beside an installed program (relative to the
    // folder of its executable), then the build tree, tried only by programs that run from it.
    static QStringList candidatePaths(const QString& applicationDir);

    // The factory of the first candidate that loads, kept for the rest of the run (the plugin is
    // never unloaded); null, logged, when none loads.
    static TranslationWindowFactory* factory();

    // A window over the state; null when the plugin cannot be loaded.
    static std::unique_ptr<AbstractTranslationWindow> makeWindow(AppState& state);
};

} // namespace vontel::panel

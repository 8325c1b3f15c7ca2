/*
 * Hands the host on to a new TranslationWindow, which the caller owns and which stays hidden until
 * show().
 */
#include "panel/translation/TranslationWindowPluginRoot.h"

#include "panel/translation/TranslationWindow.h"

namespace vontel::panel {

std::unique_ptr<AbstractTranslationWindow> TranslationWindowPluginRoot::makeTranslationWindow(
    std::shared_ptr<TranslationWindowHost> host) {
    return std::make_unique<TranslationWindow>(std::move(host));
}

} // namespace vontel::panel

/*
 * Creates the single notifier on first use and never deletes it.
 */
#include "kit/tooltip/TooltipDismiss.h"

namespace vontel::kit {

TooltipDismiss& TooltipDismiss::shared() {
    static TooltipDismiss* instance = new TooltipDismiss;
    return *instance;
}

} // namespace vontel::kit

/*
 * Decides whether text may fade in, and supplies one constant fallback context that is built on
 * first use.
 */
#include "markdown/ui/MarkdownContext.h"

#include "platform/Appearance.h"

namespace vontel::markdown {

bool MarkdownContext::animatesText() const {
    return config.shouldAnimateText && !platform::AppearanceValue::reduceMotion();
}

const MarkdownContext& MarkdownContext::defaultContext() {
    static const MarkdownContext context;
    return context;
}

}  // namespace vontel::markdown

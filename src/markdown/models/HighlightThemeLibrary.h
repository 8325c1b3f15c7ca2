#pragma once

#include "markdown/models/CodeBlockConfig.h"

namespace vontel::markdown {

// The named highlighting themes' style sheets, shipped as resources under
// ":/highlight-themes/<name>-light.css" and "<name>-dark.css". Read once per file, then kept.
class HighlightThemeLibrary {
public:
    // The style sheet for the appearance and the background its ".hljs" rule asks for; empty
    // texts for a name that is not filed.
    static HighlightColors colors(const QString& name, AppAppearance scheme);
    // The value of the background declaration of the ".hljs" rule, empty when there is none.
    static QString background(const QString& styleSheet);
};

}  // namespace vontel::markdown

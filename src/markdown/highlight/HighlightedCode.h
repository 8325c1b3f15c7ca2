#pragma once

#include "markdown/models/CodeBlockConfig.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace vontel::markdown {

// What a code block asks the highlighter for: the whole code, the theme's colour set, and the
// language it settled on in an earlier request (detection runs while none is settled; an unsettled
// earlier guess is kept when it scores as well as any other).
struct HighlightRequest {
    QString code;
    HighlightColors colors;
    QString language;
    bool languageSettled = false;
};

// One stretch of the code drawn alike. An invalid colour means the surrounding text colour.
struct HighlightRun {
    int start = 0;
    int length = 0;
    QColor color;
    std::optional<QColor> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const HighlightRun&) const = default;
};

// The highlighter's answer: the same characters as the request's code, covered by runs in order
// without gaps, and the language they were coloured as (empty when none fitted). A plain value
// made on the highlighter's thread.
struct HighlightedCode {
    QString text;
    std::vector<HighlightRun> runs;
    QString language;
    // The theme's plain text colour (invalid: the surrounding text colour).
    QColor baseColor;
    // The language was detected on a full prefix, or given: later requests keep it.
    bool languageSettled = false;
};

}  // namespace vontel::markdown

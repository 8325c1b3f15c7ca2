#pragma once

#include "markdown/highlight/HighlightedCode.h"
#include "markdown/models/HighlightStyleSheet.h"

#include <QDeadlineTimer>

#include <optional>

namespace vontel::markdown {

// Turns highlight.js's markup (the code escaped as HTML, tokens in nested <span class="hljs-…">)
// into coloured runs over the code, styled by a theme's sheet, in time linear in the markup however
// deep its spans nest. Absent when the markup is not the code's own text, so a highlighter fault
// never changes what the block shows, and when the deadline passes first.
std::optional<std::vector<HighlightRun>> highlightRuns(const QString& code, const QString& markup,
                                                       const HighlightStyleSheet& sheet, const QString& language,
                                                       QDeadlineTimer deadline = QDeadlineTimer::Forever);

}  // namespace vontel::markdown

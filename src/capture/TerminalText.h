#pragma once

#include <QString>

namespace vontel {

// Whether a terminal must not be given the text at its prompt: it holds what a terminal takes as input
// rather than text (a line break runs the line, an escape may end a bracketed paste, a tab completes),
// or what shows nothing or something else than it is (format characters, every code point Unicode says
// to ignore when it has no glyph, a blank that is no space), so that the line the user sees is not the
// one that runs.
bool unfitForTerminal(const QString& text);

} // namespace vontel

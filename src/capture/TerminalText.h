#pragma once

#include <QString>

namespace vontel {

// Whether a terminal must not be given the text at its prompt: it holds what a terminal takes as input
// rather than text (a line break runs the line, an escape may end a bracketed paste, a tab completes),
// or what a terminal does not draw as itself (format characters, every code point Unicode says to ignore
// when it has no glyph, code points unassigned or for private use, fillers and blanks that are no space,
// a mark on what is not a letter), so that the line the user sees is the one that runs.
bool unfitForTerminal(const QString& text);

} // namespace vontel

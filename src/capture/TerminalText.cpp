#include "TerminalText.h"

#include <QList>

#include <unicode/uchar.h>

#include <algorithm>

namespace vontel {

bool unfitForTerminal(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(), [](uint c) {
        const auto character = UChar32(c);
        // Unicode's own list of what shows nothing when a font has no glyph for it: the joiners, the
        // variation selectors, the fillers, the tags, and the code points kept for more of them.
        if (u_hasBinaryProperty(character, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            return true;
        // The braille blank is a symbol, not a space: it shows nothing and splits no word.
        if (c == 0x2800)
            return true;
        switch (u_charType(character)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR: return true;
        default: return false;
        }
    });
}

} // namespace vontel

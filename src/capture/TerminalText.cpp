#include "TerminalText.h"

#include <QList>

#include <unicode/uchar.h>

#include <optional>
#include <string_view>

namespace vontel {

namespace {

// What draws nothing at all, yet is neither a space nor ignorable: a terminal may draw the box of a
// missing glyph in its place, over the cell that follows.
bool isFillerOrBlank(UChar32 c) {
    // The musical notation's empty place holder.
    if (c == 0x1D159)
        return true;
    // Unicode names the place holders of scripts fillers (Hangul's, Khitan's, the gap fillers) and the
    // empty signs blanks (braille's, the hieroglyphs'); its list of what to ignore without a glyph holds
    // some of them only.
    char name[128];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, name, int32_t(sizeof name), &error);
    if (U_FAILURE(error) || length <= 0)
        return false;
    constexpr std::string_view kBlank = " BLANK";
    const std::string_view named(name, size_t(length));
    return named.find("FILLER") != std::string_view::npos ||
           (named.size() > kBlank.size() && named.substr(named.size() - kBlank.size()) == kBlank);
}

bool drawsAsItself(UChar32 c) {
    // Unicode's own list of what shows nothing when a font has no glyph for it: the joiners, the
    // variation selectors, the fillers, the tags, and the code points kept for more of them.
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return false;
    switch (u_charType(c)) {
    // What a terminal obeys or runs, and what shows nothing or something else than it is.
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    // No font of the terminal's can know what these look like: a box, of a width the terminal did not
    // count on.
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE: return false;
    default: return !isFillerOrBlank(c);
    }
}

bool isMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// A mark drawn on what is not a letter or a number (a semicolon, a space) makes it look like something
// else, or hides it.
bool carriesMarks(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK)) != 0; }

} // namespace

bool unfitForTerminal(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    std::optional<UChar32> before;
    for (const uint code : characters) {
        const auto c = UChar32(code);
        if (!drawsAsItself(c))
            return true;
        if (isMark(c) && (!before || !carriesMarks(*before)))
            return true;
        before = c;
    }
    return false;
}

} // namespace vontel

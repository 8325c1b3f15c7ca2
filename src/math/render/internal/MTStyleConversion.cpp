/*
 * Rewrites a nucleus in the Unicode mathematical letters of a font style. mtConvertToStyle rejects
 * unknown styles, then passes each UTF-16 unit to styled, which picks the function for that style.
 * Those functions work by offset: the distance of a letter from the start of its plain range is
 * added to the start of the styled alphabet. Units a function has no form for are either handed to
 * mathNormal or returned unchanged.
 */
#include "math/render/internal/MTStyleConversion.h"

#include "math/lib/MTException.h"

#include <QVarLengthArray>

#include <array>

namespace vontel::math {

namespace {

// kBoldItalic has to remain the highest value, because mtConvertToStyle rejects everything above
// it.
enum Style : MTFontStyle {
    kMathNormal = 0,
    kRoman = 1,
    kBold = 2,
    kCaligraphic = 3,
    kTypewriter = 4,
    kItalic = 5,
    kSansSerif = 6,
    kFraktur = 7,
    kBlackboard = 8,
    kBoldItalic = 9,
};

// Nucleus units up to this length convert without touching the heap.
constexpr qsizetype kStackBufferUnits = 256;

bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The range includes U+03A2, which Unicode leaves unassigned. The mathematical alphabets have a
// capital theta symbol in that place, so the letters after it still line up.
bool isGreekCapital(char16_t c) { return c >= 0x0391 && c <= 0x03A9; }
// Final sigma, U+03C2, lies inside this range and has its own place in the styled alphabets, so
// one offset serves all 25 letters.
bool isGreekSmall(char16_t c) { return c >= 0x03B1 && c <= 0x03C9; }

// ϵ ϑ ϰ ϕ ϱ ϖ, in the order of the alphabets' variant symbols.
int greekSymbolOrder(char16_t c) {
    // The index is added to the first variant symbol of an alphabet, so the order here decides the
    // result: ϕ has index 3 and in italic becomes 0x1D716 + 3 = 0x1D719.
    static constexpr std::array<char16_t, 6> kSymbols = {0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6};
    for (std::size_t i = 0; i < kSymbols.size(); ++i)
        if (kSymbols[i] == c)
            return int(i);
    return -1;
}

char32_t italic(char16_t c) {
    // The offset would give 0x1D455, which Unicode keeps reserved because italic h already existed
    // as the Planck constant. This test therefore has to come before the range for small letters.
    if (c == u'h')
        return 0x210E;
    if (isUpper(c))
        return 0x1D434 + (c - u'A');
    if (isLower(c))
        return 0x1D44E + (c - u'a');
    if (isGreekCapital(c))
        return 0x1D6E2 + (c - 0x0391);
    if (isGreekSmall(c))
        return 0x1D6FC + (c - 0x03B1);
    if (const int i = greekSymbolOrder(c); i >= 0)
        return 0x1D716 + char32_t(i);
    return c;
}

// Latin letters, small Greek letters and the variant symbols in italic; digits and Greek capitals upright.
char32_t mathNormal(char16_t c) {
    if (isUpper(c) || isLower(c) || isGreekSmall(c) || greekSymbolOrder(c) >= 0)
        return italic(c);
    return c;
}

char32_t bold(char16_t c) {
    if (isUpper(c))
        return 0x1D400 + (c - u'A');
    if (isLower(c))
        return 0x1D41A + (c - u'a');
    if (isGreekCapital(c))
        return 0x1D6A8 + (c - 0x0391);
    if (isGreekSmall(c))
        return 0x1D6C2 + (c - 0x03B1);
    if (const int i = greekSymbolOrder(c); i >= 0)
        return 0x1D6DC + char32_t(i);
    // For example, 7 becomes 0x1D7CE + 7 = 0x1D7D5.
    if (isDigit(c))
        return 0x1D7CE + (c - u'0');
    return c;
}

char32_t boldItalic(char16_t c) {
    if (isUpper(c))
        return 0x1D468 + (c - u'A');
    if (isLower(c))
        return 0x1D482 + (c - u'a');
    if (isGreekCapital(c))
        return 0x1D71C + (c - 0x0391);
    if (isGreekSmall(c))
        return 0x1D736 + (c - 0x03B1);
    if (const int i = greekSymbolOrder(c); i >= 0)
        return 0x1D750 + char32_t(i);
    // Unicode has no bold italic digits, so the bold ones stand in.
    if (isDigit(c))
        return bold(c);
    return c;
}

char32_t caligraphic(char16_t c) {
    // These script letters were encoded among the Letterlike Symbols before the mathematical block
    // existed, and their places in that block are reserved. They must be picked out before the
    // offset is applied: B would otherwise land on the unassigned 0x1D49D.
    switch (c) {
    case u'B': return 0x212C;
    case u'E': return 0x2130;
    case u'F': return 0x2131;
    case u'H': return 0x210B;
    case u'I': return 0x2110;
    case u'L': return 0x2112;
    case u'M': return 0x2133;
    case u'R': return 0x211B;
    case u'e': return 0x212F;
    case u'g': return 0x210A;
    case u'o': return 0x2134;
    default: break;
    }
    if (isUpper(c))
        return 0x1D49C + (c - u'A');
    return mathNormal(c);
}

char32_t typewriter(char16_t c) {
    if (isUpper(c))
        return 0x1D670 + (c - u'A');
    if (isLower(c))
        return 0x1D68A + (c - u'a');
    if (isDigit(c))
        return 0x1D7F6 + (c - u'0');
    // Greek has no typewriter alphabet, so α comes out in italic as 0x1D6FC while Γ stays as it
    // is.
    return mathNormal(c);
}

char32_t sansSerif(char16_t c) {
    if (isUpper(c))
        return 0x1D5A0 + (c - u'A');
    if (isLower(c))
        return 0x1D5BA + (c - u'a');
    if (isDigit(c))
        return 0x1D7E2 + (c - u'0');
    return mathNormal(c);
}

char32_t fraktur(char16_t c) {
    // Five Fraktur capitals have reserved places in the block as well: C by offset would be
    // 0x1D506. The small letters have no such gaps.
    switch (c) {
    case u'C': return 0x212D;
    case u'H': return 0x210C;
    case u'I': return 0x2111;
    case u'R': return 0x211C;
    case u'Z': return 0x2128;
    default: break;
    }
    if (isUpper(c))
        return 0x1D504 + (c - u'A');
    if (isLower(c))
        return 0x1D51E + (c - u'a');
    return mathNormal(c);
}

char32_t blackboard(char16_t c) {
    // Seven double-struck capitals are taken from the Letterlike Symbols for the same reason; the
    // small letters and digits below are complete.
    switch (c) {
    case u'C': return 0x2102;
    case u'H': return 0x210D;
    case u'N': return 0x2115;
    case u'P': return 0x2119;
    case u'Q': return 0x211A;
    case u'R': return 0x211D;
    case u'Z': return 0x2124;
    default: break;
    }
    if (isUpper(c))
        return 0x1D538 + (c - u'A');
    if (isLower(c))
        return 0x1D552 + (c - u'a');
    if (isDigit(c))
        return 0x1D7D8 + (c - u'0');
    return mathNormal(c);
}

char32_t styled(char16_t c, MTFontStyle style) {
    switch (style) {
    case kMathNormal: return mathNormal(c);
    case kRoman: return c;
    case kBold: return bold(c);
    case kCaligraphic: return caligraphic(c);
    case kTypewriter: return typewriter(c);
    case kItalic:
        // Digits and punctuation have no italic form and pass through unchanged.
        return isUpper(c) || isLower(c) || isGreekCapital(c) || isGreekSmall(c) || greekSymbolOrder(c) >= 0 ? italic(c)
                                                                                                         : c;
    case kSansSerif: return sansSerif(c);
    case kFraktur: return fraktur(c);
    case kBlackboard: return blackboard(c);
    case kBoldItalic: return boldItalic(c);
    default: break;
    }
    mtRaise(kMTInvalidStyleException, QStringLiteral("Unknown style %1 for font.").arg(style));
}

} // namespace

QString mtConvertToStyle(const QString& nucleus, MTFontStyle style) {
    // Checked before the loop so that an unknown style raises even for an empty nucleus, for which
    // styled is not called at all.
    if (style > kBoldItalic)
        mtRaise(kMTInvalidStyleException, QStringLiteral("Unknown style %1 for font.").arg(style));
    if (style == kRoman)
        return nucleus;
    // Every unit becomes at most two (a surrogate pair).
    QVarLengthArray<char16_t, 2 * kStackBufferUnits> buffer;
    // Reserving the worst case at once means a nucleus longer than kStackBufferUnits allocates
    // once, not repeatedly while it grows.
    buffer.reserve(2 * nucleus.size());
    // Characters outside the 16-bit range arrive as two surrogate halves. Neither half falls in a
    // range tested above, so both are copied as they are and text that is already styled survives.
    for (const QChar unit : nucleus) {
        const char32_t mapped = styled(unit.unicode(), style);
        // Most styled letters lie above 0xFFFF: italic A, 0x1D434, is stored as D835 DC34, while
        // italic h, 0x210E, fits in one unit.
        if (QChar::requiresSurrogates(mapped)) {
            buffer.append(QChar::highSurrogate(mapped));
            buffer.append(QChar::lowSurrogate(mapped));
        } else {
            buffer.append(char16_t(mapped));
        }
    }
    // The length is passed explicitly because the buffer has no terminator, and the QString copies
    // the units before the buffer goes out of scope.
    return QString(reinterpret_cast<const QChar*>(buffer.constData()), buffer.size());
}

} // namespace vontel::math

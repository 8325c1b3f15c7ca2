/*
 * Builds text atoms and writes them as a LaTeX command chosen by the text style, escaping special
 * characters in the body.
 */
#include "math/lib/MTTextAtom.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"

namespace vontel::math {

MTTextAtom::MTTextAtom(const QString& text, MTTextStyle style)
    : MTMathAtom(MTMathAtomType::Text, text), textStyle(style) {
    // The cast to unsigned turns a negative style into a huge number, so one comparison checks
    // both ends of the range.
    mtAssert(static_cast<quint64>(style) <= static_cast<quint64>(MTTextStyle::Typewriter),
             QStringLiteral("Invalid parameter not satisfying: style <= kMTTextStyleTypewriter"));
}

MTTextAtom::MTTextAtom(MTMathAtomType type, const QString& value) : MTTextAtom(value, MTTextStyle::Plain) {
    if (type != MTMathAtomType::Text)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTTextAtom", "initWithText:style:"));
}

const QString& MTTextAtom::latexEscapableCharacterSet() {
    static const QString kSet = QStringLiteral("\\{}_^%&#$");
    return kSet;
}

void MTTextAtom::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\%1{").arg(MTMathAtomFactory::commandNameForTextStyle(textStyle));
    const QString& escapable = latexEscapableCharacterSet();
    // Escapes unit by unit, so a_b is written as a\_b and a backslash is doubled. The command's
    // own braces are added outside the loop and stay bare.
    for (QChar unit : m_nucleus) {
        if (escapable.contains(unit))
            str += u'\\';
        str += unit;
    }
    str += u'}';
}

} // namespace vontel::math

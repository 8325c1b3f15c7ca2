/*
 * Builds overline and underline atoms and writes each as its LaTeX command around innerList. In
 * both classes the default constructor fixes the atom type, and the constructor that takes a type
 * delegates to it, then hands a type that doesn't match to mtRaise.
 */
#include "math/lib/MTOverLine.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"

namespace vontel::math {

MTOverLine::MTOverLine() : MTMathAtom(MTMathAtomType::Overline, QString()) {}

// The text argument is ignored; the content belongs in innerList.
MTOverLine::MTOverLine(MTMathAtomType type, const QString&) : MTOverLine() {
    if (type != MTMathAtomType::Overline)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTOverline", "init"));
}

void MTOverLine::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\overline{%1}").arg(latex::fromList(innerList));
}

MTUnderLine::MTUnderLine() : MTMathAtom(MTMathAtomType::Underline, QString()) {}

MTUnderLine::MTUnderLine(MTMathAtomType type, const QString&) : MTUnderLine() {
    if (type != MTMathAtomType::Underline)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTUnderline", "init"));
}

void MTUnderLine::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\underline{%1}").arg(latex::fromList(innerList));
}

} // namespace vontel::math

/*
 * Builds accent atoms and writes them as a backslash command taken from the nucleus, with the
 * inner list in braces.
 */
#include "math/lib/MTAccent.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathAtomFactory.h"

namespace vontel::math {

MTAccent::MTAccent(const QString& value) : MTMathAtom(MTMathAtomType::Accent, value) {}

// Delegation fixes the type to Accent, so the check must test the argument rather than type().
MTAccent::MTAccent(MTMathAtomType type, const QString& value) : MTAccent(value) {
    if (type != MTMathAtomType::Accent)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTAccent", "initWithValue:"));
}

void MTAccent::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\%1{%2}").arg(MTMathAtomFactory::accentName(*this), latex::fromList(innerList));
}

} // namespace vontel::math

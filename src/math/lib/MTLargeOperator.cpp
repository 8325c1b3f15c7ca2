/*
 * Writes large operators by their symbol name, adding a limits command when the flag differs from
 * the symbol table's entry.
 */
#include "math/lib/MTLargeOperator.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"

namespace vontel::math {

MTLargeOperator::MTLargeOperator(const QString& value, bool limits)
    : MTMathAtom(MTMathAtomType::LargeOperator, value), limits(limits) {}

// Limits start off here, whereas atomWithType creates operators with limits on.
MTLargeOperator::MTLargeOperator(MTMathAtomType type, const QString& value) : MTLargeOperator(value, false) {
    if (type != MTMathAtomType::LargeOperator)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTLargeOperator", "initWithValue:limits:"));
}

void MTLargeOperator::appendLaTeXToString(QString& str) const {
    const QString name = MTMathAtomFactory::latexSymbolNameForAtom(*this);
    if (name.isEmpty()) {
        // Only hand-made operators lack a name; their nucleus is the best we can write.
        str += m_nucleus;
        return;
    }
    str += QStringLiteral("\\%1 ").arg(name);
    // Looks the name up again to learn its default. If the table has limits on and this atom has
    // them off, \nolimits follows the name; equal flags add nothing.
    const auto tableAtom = std::dynamic_pointer_cast<MTLargeOperator>(MTMathAtomFactory::atomForLatexSymbolName(name));
    if (tableAtom && tableAtom->limits != limits)
        str += limits ? QStringLiteral("\\limits ") : QStringLiteral("\\nolimits ");
}

} // namespace vontel::math

/*
 * Builds radical atoms and turns them into text in two ways: stringValue uses the string values of
 * the lists, and appendLaTeXToString uses the LaTeX writer. Both put the optional degree in
 * brackets before the radicand.
 */
#include "math/lib/MTRadical.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathList.h"

namespace vontel::math {

MTRadical::MTRadical() : MTMathAtom(MTMathAtomType::Radical, QString()) {}

MTRadical::MTRadical(MTMathAtomType type, const QString&) : MTRadical() {
    if (type != MTMathAtomType::Radical)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTRadical", "init"));
}

void MTRadical::deepCopyOwnLists() {
    radicand = copyOf(radicand);
    degree = copyOf(degree);
}

void MTRadical::finalizeOwnLists() {
    radicand = finalizedOf(radicand);
    degree = finalizedOf(degree);
}

QString MTRadical::stringValue() const {
    QString str = QStringLiteral("\\sqrt");
    // Tests the pointer, not the content: a degree list that is present but empty still yields
    // brackets.
    if (degree)
        str += QStringLiteral("[%1]").arg(degree->stringValue());
    str += QStringLiteral("{%1}").arg(radicand ? radicand->stringValue() : QString());
    // Scripts are added here, while appendLaTeXToString writes none itself.
    return str + scriptsStringValue();
}

void MTRadical::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\sqrt");
    if (degree)
        str += QStringLiteral("[%1]").arg(latex::fromList(degree));
    str += QStringLiteral("{%1}").arg(latex::fromList(radicand));
}

} // namespace vontel::math

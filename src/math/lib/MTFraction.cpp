/*
 * Gives fractions their copying, finalizing and text forms. A base copy clones the atom first, at
 * which point both atoms point at the same lists, and the hooks here then swap in separate ones.
 * The LaTeX writer renders both lists, wraps them in a style command if one is set, and picks the
 * ruled or the unruled syntax.
 */
#include "math/lib/MTFraction.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathList.h"

namespace vontel::math {

MTFraction::MTFraction(bool hasRule) : MTMathAtom(MTMathAtomType::Fraction, QString()), m_hasRule(hasRule) {}

// The value is ignored, since a fraction has no nucleus of its own.
MTFraction::MTFraction(MTMathAtomType type, const QString&) : MTFraction(true) {
    if (type != MTMathAtomType::Fraction)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTFraction", "init"));
}

void MTFraction::deepCopyOwnLists() {
    numerator = copyOf(numerator);
    denominator = copyOf(denominator);
}

void MTFraction::finalizeOwnLists() {
    numerator = finalizedOf(numerator);
    denominator = finalizedOf(denominator);
}

QString MTFraction::stringValue() const {
    QString str = m_hasRule ? QStringLiteral("\\frac") : QStringLiteral("\\atop");
    // One set delimiter is enough to print both brackets; the unset one shows as an empty pair.
    if (!leftDelimiter.isEmpty() || !rightDelimiter.isEmpty())
        str += QStringLiteral("[%1][%2]").arg(leftDelimiter, rightDelimiter);
    str += QStringLiteral("{%1}{%2}").arg(numerator ? numerator->stringValue() : QString(),
                                          denominator ? denominator->stringValue() : QString());
    return str + scriptsStringValue();
}

void MTFraction::appendLaTeXToString(QString& str) const {
    QString num = latex::fromList(numerator);
    QString den = latex::fromList(denominator);
    static const char* const kStyleCommands[] = {"displaystyle", "textstyle", "scriptstyle", "scriptscriptstyle"};
    // The value is the line style plus one, so 2 picks index 1 and turns a numerator x into
    // \textstyle{x}. Zero and anything above 4 leave both parts unwrapped.
    if (styleOverride >= 1 && styleOverride <= 4) {
        const QString format = QStringLiteral("\\%1{%2}");
        const auto command = QLatin1String(kStyleCommands[styleOverride - 1]);
        num = format.arg(command, num);
        den = format.arg(command, den);
    }
    if (m_hasRule) {
        str += QStringLiteral("\\frac{%1}{%2}").arg(num, den);
        return;
    }
    QString command;
    // Named pairs have their own command: n and k with "(" and ")" give {n \choose k}. Any other
    // combination, including a single set delimiter, is spelled out after atopwithdelims.
    if (leftDelimiter.isEmpty() && rightDelimiter.isEmpty())
        command = QStringLiteral("atop");
    else if (leftDelimiter == u"(" && rightDelimiter == u")")
        command = QStringLiteral("choose");
    else if (leftDelimiter == u"{" && rightDelimiter == u"}")
        command = QStringLiteral("brace");
    else if (leftDelimiter == u"[" && rightDelimiter == u"]")
        command = QStringLiteral("brack");
    else
        command = QStringLiteral("atopwithdelims") + leftDelimiter + rightDelimiter;
    str += QStringLiteral("{%1 \\%2 %3}").arg(num, command, den);
}

} // namespace vontel::math

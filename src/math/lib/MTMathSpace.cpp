/*
 * Builds the atoms for explicit spacing and for style changes, and writes them back as LaTeX.
 * Writing looks the value up in the builder's reverse tables, so the names come from there.
 */
#include "math/lib/MTMathSpace.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathListBuilder.h"

namespace vontel::math {

MTMathSpace::MTMathSpace(double space) : MTMathAtom(MTMathAtomType::Space, QString()), m_space(space) {}

// Delegates first with 0 mu, then refuses any type but Space, which keeps the atom's type and
// class in agreement.
MTMathSpace::MTMathSpace(MTMathAtomType type, const QString&) : MTMathSpace(0.0) {
    if (type != MTMathAtomType::Space)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathSpace", "initWithSpace:"));
}

void MTMathSpace::appendLaTeXToString(QString& str) const {
    const auto& commands = MTMathListBuilder::spaceToCommands();
    // The match is on the exact amount. A value without a command is written with one decimal, for
    // example 2.5 as "\mkern2.5mu". The blank after a named command keeps a following letter from
    // joining the name.
    const auto it = commands.find(m_space);
    if (it != commands.end())
        str += QStringLiteral("\\%1 ").arg(it->second);
    else
        str += QStringLiteral("\\mkern%1mu").arg(m_space, 0, 'f', 1);
}

MTMathStyle::MTMathStyle(MTLineStyle style) : MTMathAtom(MTMathAtomType::Style, QString()), m_style(style) {}

MTMathStyle::MTMathStyle(MTMathAtomType type, const QString&) : MTMathStyle(MTLineStyle::Display) {
    if (type != MTMathAtomType::Style)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathStyle", "initWithStyle:"));
}

void MTMathStyle::appendLaTeXToString(QString& str) const {
    const auto& commands = MTMathListBuilder::styleToCommands();
    const auto it = commands.find(m_style);
    // A style without a command writes nothing.
    if (it != commands.end())
        str += QStringLiteral("\\%1 ").arg(it->second);
}

} // namespace vontel::math

/*
 * Constructs the two colour atoms and writes them out as text in two ways. stringValue nests the
 * inner list's own stringValue, while appendLaTeXToString goes through the LaTeX writer and adds
 * to the string it is given. The two classes differ only in atom type and command name.
 */
#include "math/lib/MTMathColor.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathList.h"

namespace vontel::math {

MTMathColor::MTMathColor() : MTMathAtom(MTMathAtomType::Color, QString()) {}

// The delegated constructor has already fixed the type, so the check only rejects a request for
// another one; the value is ignored.
MTMathColor::MTMathColor(MTMathAtomType type, const QString&) : MTMathColor() {
    if (type != MTMathAtomType::Color)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathColor", "init"));
}

QString MTMathColor::stringValue() const {
    // The two-argument arg() fills both places in one pass, so a %1 inside the colour or inner
    // text stays as it is. A null inner list gives empty braces.
    return QStringLiteral("\\color{%1}{%2}").arg(colorString, innerList ? innerList->stringValue() : QString());
}

// Written in the form the parser reads, so that colours survive a round trip.
void MTMathColor::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\color{%1}{%2}").arg(colorString, latex::fromList(innerList));
}

MTMathColorbox::MTMathColorbox() : MTMathAtom(MTMathAtomType::Colorbox, QString()) {}

MTMathColorbox::MTMathColorbox(MTMathAtomType type, const QString&) : MTMathColorbox() {
    if (type != MTMathAtomType::Colorbox)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathColorbox", "init"));
}

QString MTMathColorbox::stringValue() const {
    return QStringLiteral("\\colorbox{%1}{%2}").arg(colorString, innerList ? innerList->stringValue() : QString());
}

void MTMathColorbox::appendLaTeXToString(QString& str) const {
    str += QStringLiteral("\\colorbox{%1}{%2}").arg(colorString, latex::fromList(innerList));
}

} // namespace vontel::math

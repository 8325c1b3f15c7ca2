#pragma once

#include "math/lib/MTMathAtom.h"

// The serialiser's workhorses, shared by the atoms' LaTeX writers. They may throw the
// engine's assertion failures; MTMathListBuilder::mathListToString catches them.
namespace vontel::math::latex {

QString fromList(const MTMathListPtr& list);
QString fromDelimiter(const MTMathAtomPtr& boundary);

} // namespace vontel::math::latex

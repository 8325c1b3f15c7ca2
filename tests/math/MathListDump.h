#pragma once

#include "math/lib/MTMathAtom.h"

#include <vector>

namespace vontel::math::testing {

// A canonical text of a list's whole structure (every atom's class, fields and nested
// lists), so that two lists compare equal exactly when their dumps do.
QString dump(const MTMathListPtr& list);
QString dumpAtom(const MTMathAtom& atom);

// The lists an atom holds (scripts, numerator, cells, ...), in a fixed order.
std::vector<MTMathListPtr> childLists(const MTMathAtom& atom);

} // namespace vontel::math::testing

#pragma once

#include "math/lib/MTMathStack.h"

#include <vector>

namespace vontel::math {

// One stacking command (\overset, \overbrace, ...): its fixed constructions and how it reads
// its arguments.
class MTMathStackCommandSpec {
public:
    enum ArgRole : quint64 { kBase = 0, kOver = 1, kUnder = 2 };

    MTMathStackCommandSpec(MTMathStackConstructionPtr over, MTMathStackConstructionPtr under,
                           MTMathAtomType displayClass, std::vector<quint64> argRoles, bool inheritsClass);

    const MTMathStackConstructionPtr& overConstruction() const { return over_; }
    const MTMathStackConstructionPtr& underConstruction() const { return under_; }
    MTMathAtomType displayClass() const { return displayClass_; }
    // One entry per braced argument, in order; other values are read and dropped.
    const std::vector<quint64>& argRoles() const { return argRoles_; }
    bool inheritsClass() const { return inheritsClass_; }

private:
    MTMathStackConstructionPtr over_;
    MTMathStackConstructionPtr under_;
    MTMathAtomType displayClass_;
    std::vector<quint64> argRoles_;
    bool inheritsClass_;
};

using MTMathStackCommandSpecPtr = std::shared_ptr<const MTMathStackCommandSpec>;

} // namespace vontel::math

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

    const MTMathStackConstructionPtr& overConstruction() const { return m_over; }
    const MTMathStackConstructionPtr& underConstruction() const { return m_under; }
    MTMathAtomType displayClass() const { return m_displayClass; }
    // One entry per braced argument, in order; other values are read and dropped.
    const std::vector<quint64>& argRoles() const { return m_argRoles; }
    bool inheritsClass() const { return m_inheritsClass; }

private:
    MTMathStackConstructionPtr m_over;
    MTMathStackConstructionPtr m_under;
    MTMathAtomType m_displayClass;
    std::vector<quint64> m_argRoles;
    bool m_inheritsClass;
};

using MTMathStackCommandSpecPtr = std::shared_ptr<const MTMathStackCommandSpec>;

} // namespace vontel::math

/*
 * Stores the settings of one stacking command unchanged, taking over the constructions and
 * argument roles by move, without checking that they fit together.
 */
#include "math/lib/MTMathStackCommandSpec.h"

namespace vontel::math {

MTMathStackCommandSpec::MTMathStackCommandSpec(MTMathStackConstructionPtr over, MTMathStackConstructionPtr under,
                                               MTMathAtomType displayClass, std::vector<quint64> argRoles,
                                               bool inheritsClass)
    : m_over(std::move(over)), m_under(std::move(under)), m_displayClass(displayClass), m_argRoles(std::move(argRoles)),
      m_inheritsClass(inheritsClass) {}

} // namespace vontel::math

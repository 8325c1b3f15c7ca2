#include "math/lib/MTMathStackCommandSpec.h"

namespace vontel::math {

MTMathStackCommandSpec::MTMathStackCommandSpec(MTMathStackConstructionPtr over, MTMathStackConstructionPtr under,
                                               MTMathAtomType displayClass, std::vector<quint64> argRoles,
                                               bool inheritsClass)
    : over_(std::move(over)), under_(std::move(under)), displayClass_(displayClass), argRoles_(std::move(argRoles)),
      inheritsClass_(inheritsClass) {}

} // namespace vontel::math

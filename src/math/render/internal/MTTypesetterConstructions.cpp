// The constructions of the typesetter's main loop: fractions, radicals, large operators,
// delimiters, \left ... \right groups, over- and underlines, accents, stacks and tables.
// Not built yet: each maker gives no display, so the atom takes no room and draws nothing, and
// the rest of the formula lays out as if it were absent.
#include "math/render/internal/MTTypesetter.h"

namespace vontel::math {

MTDisplayPtr MTTypesetter::makeFraction(MTFraction&) {
    return nullptr;
}

std::shared_ptr<MTRadicalDisplay> MTTypesetter::makeRadical(const MTMathListPtr&, MTRange) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeLargeOp(MTLargeOperator&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeLargeDelimiter(MTLargeDelimiter&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeInner(MTInner&, quint64) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeUnderline(MTUnderLine&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeOverline(MTOverLine&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeAccent(MTAccent&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeStack(MTMathStack&) {
    return nullptr;
}

MTDisplayPtr MTTypesetter::makeTable(MTMathTable&) {
    return nullptr;
}

} // namespace vontel::math

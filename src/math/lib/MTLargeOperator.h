/*
 * Declares an operator atom whose nucleus is its symbol or name. The flag can be changed freely
 * after construction, and cloneShallow carries it into copies and finalized atoms.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTLargeOperator : public MTMathAtom {
public:
    MTLargeOperator(const QString& value, bool limits);
    MTLargeOperator(MTMathAtomType type, const QString& value);

    bool limits = false; // limits above and below instead of beside

    void appendLaTeXToString(QString& str) const override;

protected:
    MTLargeOperator(const MTLargeOperator&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTLargeOperator(*this)); }
};

} // namespace vontel::math

#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

// The nucleus holds the (combining) accent character, the inner list the accentee.
class MTAccent : public MTMathAtom {
public:
    explicit MTAccent(const QString& value);
    MTAccent(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList;

    void appendLaTeXToString(QString& str) const override;

protected:
    MTAccent(const MTAccent&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTAccent(*this)); }
    void deepCopyOwnLists() override { innerList = copyOf(innerList); }
    void finalizeOwnLists() override { innerList = finalizedOf(innerList); }
};

} // namespace vontel::math

/*
 * Declares an atom with two lists, the radicand and an optional degree, which are copied and
 * finalized together.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTRadical : public MTMathAtom {
public:
    MTRadical();
    MTRadical(MTMathAtomType type, const QString& value);

    MTMathListPtr radicand;
    MTMathListPtr degree; // null for a square root

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTRadical(const MTRadical&) = default;
    // The clone points at the same two lists until deepCopyOwnLists replaces them.
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTRadical(*this)); }
    void deepCopyOwnLists() override;
    void finalizeOwnLists() override;
};

} // namespace vontel::math

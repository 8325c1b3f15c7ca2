/*
 * Declares two atoms that each draw their content from a single innerList and differ in type and
 * LaTeX command. Both supply the same hooks for cloning, deep copying and finalizing.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTOverLine : public MTMathAtom {
public:
    MTOverLine();
    MTOverLine(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList;

    void appendLaTeXToString(QString& str) const override;

protected:
    MTOverLine(const MTOverLine&) = default;
    // The defaulted copy takes over the innerList pointer, so a clone refers to the same list
    // until deepCopyOwnLists replaces it.
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTOverLine(*this)); }
    void deepCopyOwnLists() override { innerList = copyOf(innerList); }
    // The finalized list takes the place of the old one in this atom.
    void finalizeOwnLists() override { innerList = finalizedOf(innerList); }
};

class MTUnderLine : public MTMathAtom {
public:
    MTUnderLine();
    MTUnderLine(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList;

    void appendLaTeXToString(QString& str) const override;

protected:
    MTUnderLine(const MTUnderLine&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTUnderLine(*this)); }
    void deepCopyOwnLists() override { innerList = copyOf(innerList); }
    void finalizeOwnLists() override { innerList = finalizedOf(innerList); }
};

} // namespace vontel::math

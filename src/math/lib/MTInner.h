#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

// A \left ... \right group.
class MTInner : public MTMathAtom {
public:
    MTInner();
    MTInner(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList;
    const MTMathAtomPtr& leftBoundary() const { return leftBoundary_; }
    const MTMathAtomPtr& rightBoundary() const { return rightBoundary_; }
    // Only null or atoms of type Boundary.
    void setLeftBoundary(const MTMathAtomPtr& boundary);
    void setRightBoundary(const MTMathAtomPtr& boundary);

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTInner(const MTInner&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTInner(*this)); }
    void deepCopyOwnLists() override;
    void finalizeOwnLists() override;

private:
    MTMathAtomPtr leftBoundary_;
    MTMathAtomPtr rightBoundary_;
};

} // namespace vontel::math

/*
 * Declares a group that owns an inner list and two boundary atoms. The boundaries are private so
 * that changes pass through the checking setters, while the list is an open field and may be null.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

// A \left ... \right group.
class MTInner : public MTMathAtom {
public:
    MTInner();
    MTInner(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList;
    const MTMathAtomPtr& leftBoundary() const { return m_leftBoundary; }
    const MTMathAtomPtr& rightBoundary() const { return m_rightBoundary; }
    // Only null or atoms of type Boundary.
    void setLeftBoundary(const MTMathAtomPtr& boundary);
    void setRightBoundary(const MTMathAtomPtr& boundary);

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTInner(const MTInner&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTInner(*this)); }
    void deepCopyOwnLists() override;
    // Must cover the same members as deepCopyOwnLists, or a finalized group would share them with
    // its source.
    void finalizeOwnLists() override;

private:
    MTMathAtomPtr m_leftBoundary;
    MTMathAtomPtr m_rightBoundary;
};

} // namespace vontel::math

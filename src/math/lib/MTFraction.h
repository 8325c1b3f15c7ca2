/*
 * Models one list over another, with an optional rule, delimiters and style. The rule is fixed at
 * construction, while the other properties are open fields. The lists may be null, and a list
 * field added here must also be handled in both hooks, or copies would share it.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTFraction : public MTMathAtom {
public:
    explicit MTFraction(bool hasRule = true);
    MTFraction(MTMathAtomType type, const QString& value);

    MTMathListPtr numerator;
    MTMathListPtr denominator;
    bool hasRule() const { return m_hasRule; }
    QString leftDelimiter;  // delimiter names; empty when unset
    QString rightDelimiter;
    quint64 styleOverride = 0; // 0 none, else MTLineStyle + 1
    bool isContinuedFraction = false;
    quint64 numeratorAlignment = 0; // 0 centre, 1 left, 2 right

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTFraction(const MTFraction&) = default;
    // Plain new is needed because make_shared cannot reach the protected copy constructor.
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTFraction(*this)); }
    void deepCopyOwnLists() override;
    void finalizeOwnLists() override;

private:
    bool m_hasRule = true;
};

} // namespace vontel::math
